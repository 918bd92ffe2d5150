#include "SecureStore.h"

#include "Log.h"
#include "Settings.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace {

// How long a caller waits for the keychain before giving up on it for the run.
constexpr auto keychainBound = std::chrono::seconds(10);

struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// The keychain jobs' own thread: QtKeychain answers through the event loop of the thread
// that started a job, which must not be the caller's (the caller is blocked waiting).
class KeychainThread {
public:
    KeychainThread() : thread_(new QThread), context_(new QObject) {
        thread_->setObjectName(QStringLiteral("keychain"));
        thread_->start();
        context_->moveToThread(thread_);
    }
    ~KeychainThread() {
        thread_->quit();
        // A job stuck in the keychain must not take the process down at exit: then the
        // thread is left to the end of the process.
        if (!thread_->wait(2000)) return;
        delete context_;
        delete thread_;
    }

    // Runs the job made by `make` on the keychain thread; nullopt when it gave no answer
    // within the bound.
    std::optional<Outcome> run(std::function<QKeychain::Job*()> make) {
        struct Shared {
            std::mutex mutex;
            std::condition_variable done;
            Outcome outcome;
        };
        auto shared = std::make_shared<Shared>();
        QMetaObject::invokeMethod(
            context_,
            [shared, make = std::move(make)] {
                QKeychain::Job* job = make();
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                QObject::connect(job, &QKeychain::Job::finished, [shared](QKeychain::Job* j) {
                    std::lock_guard lock(shared->mutex);
                    shared->outcome.finished = true;
                    shared->outcome.error = j->error();
                    shared->outcome.errorString = j->errorString();
                    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) shared->outcome.text = read->textData();
                    shared->done.notify_all();
                });
                job->start();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(shared->mutex);
        if (!shared->done.wait_for(lock, keychainBound, [&] { return shared->outcome.finished; })) return std::nullopt;
        return shared->outcome;
    }

private:
    QThread* thread_;
    QObject* context_;
};

struct Store {
    QMutex mutex;
    bool fallback = false;
    // Values known in this run, by service and key: a text, or known to be absent.
    QHash<QString, std::optional<QString>> remembered;
    std::unique_ptr<KeychainThread> keychain;

    KeychainThread& thread() {
        if (!keychain) keychain = std::make_unique<KeychainThread>();
        return *keychain;
    }

    bool keychainWanted() {
        if (fallback) return false;
        if (Settings::value(QStringLiteral("secure_store")) == QLatin1String("memory")) {
            fallBack(QStringLiteral("the setting \"secure_store\" asks for memory"));
            return false;
        }
        return true;
    }

    void fallBack(const QString& why) {
        if (fallback) return;
        fallback = true;
        Log::info(QStringLiteral("secure store: no keychain (%1); secrets are kept for this run only").arg(why));
    }

    // Judges a job's outcome; false (and the fallback) when the keychain is not usable.
    bool usable(const std::optional<Outcome>& outcome, std::initializer_list<QKeychain::Error> fine) {
        if (!outcome) {
            fallBack(QStringLiteral("no answer from the keychain"));
            return false;
        }
        if (outcome->error == QKeychain::NoError) return true;
        for (QKeychain::Error e : fine)
            if (outcome->error == e) return true;
        fallBack(outcome->errorString.isEmpty() ? QStringLiteral("keychain error %1").arg(int(outcome->error))
                                                : outcome->errorString);
        return false;
    }
};

Store& store() {
    static Store instance;
    return instance;
}

QString slot(const QString& service, const QString& key) { return service + QLatin1Char('\n') + key; }

} // namespace

QString SecureStore::serviceName() { return QStringLiteral("torvask (%1)").arg(Settings::homeDirectory()); }

std::optional<QString> SecureStore::value(const QString& key) {
    Store& s = store();
    const QString service = serviceName();
    QMutexLocker lock(&s.mutex);
    const auto known = s.remembered.constFind(slot(service, key));
    if (known != s.remembered.cend()) return *known;
    if (!s.keychainWanted()) return std::nullopt;

    const std::optional<Outcome> outcome = s.thread().run([service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (!s.usable(outcome, {QKeychain::EntryNotFound})) return std::nullopt;
    std::optional<QString> found;
    if (outcome->error == QKeychain::NoError) found = outcome->text;
    s.remembered.insert(slot(service, key), found);
    return found;
}

void SecureStore::setValue(const QString& key, const QString& value) {
    Store& s = store();
    const QString service = serviceName();
    QMutexLocker lock(&s.mutex);
    const auto known = s.remembered.constFind(slot(service, key));
    const bool unchanged = known != s.remembered.cend() && *known == value;
    s.remembered.insert(slot(service, key), value);
    // Saving a changed copy of a record rewrites its unchanged secrets: spare the keychain.
    if (unchanged || !s.keychainWanted()) return;
    const std::optional<Outcome> outcome = s.thread().run([service, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    });
    s.usable(outcome, {});
}

void SecureStore::removeValue(const QString& key) {
    Store& s = store();
    const QString service = serviceName();
    QMutexLocker lock(&s.mutex);
    const auto known = s.remembered.constFind(slot(service, key));
    const bool alreadyAbsent = known != s.remembered.cend() && !known->has_value();
    s.remembered.insert(slot(service, key), std::nullopt);
    if (alreadyAbsent || !s.keychainWanted()) return;
    const std::optional<Outcome> outcome = s.thread().run([service, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    s.usable(outcome, {QKeychain::EntryNotFound});
}

bool SecureStore::usesKeychain() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.keychainWanted();
}

void SecureStore::forgetRemembered() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    // Without a keychain nothing else holds them: forgetting is losing, as at the end of a run.
    s.remembered.clear();
}
