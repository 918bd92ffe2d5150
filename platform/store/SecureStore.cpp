#include "SecureStore.h"

#include "Dispatch.h"
#include "KeychainModule.h"
#include "Log.h"
#include "ModuleLoader.h"
#include "Settings.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <deque>
#include <memory>

namespace {

enum class Op { Read, Write, Delete, Marker };

using Outcome = KeychainModule::Answer;

const QString kModuleFile = QStringLiteral("libtorvask_keychain.so");

struct Job {
    Op op = Op::Marker;
    QString service;
    QString key;
    QString value;
    // Runs on the main thread with the keychain's answer.
    std::function<void(const Outcome&)> answered;
};

// The keychain's own thread. QtKeychain answers through the event loop of the thread that
// started a job; jobs run there one at a time, in the order asked, and their answers go
// back to the main thread. Nothing on the main thread ever waits for them.
class KeychainThread {
public:
    KeychainThread() : thread_(new QThread), context_(new QObject) {
        thread_->setObjectName(QStringLiteral("keychain"));
        thread_->start();
        context_->moveToThread(thread_);
    }
    ~KeychainThread() {
        thread_->quit();
        // A job stuck in the keychain must not hold the process at exit: then the thread
        // is left to the end of the process.
        if (!thread_->wait(2000)) return;
        delete context_;
        delete thread_;
    }

    void enqueue(Job job) {
        QMetaObject::invokeMethod(
            context_,
            [this, job = std::move(job)]() mutable {
                queue_.push_back(std::move(job));
                startNext();
            },
            Qt::QueuedConnection);
    }

private:
    // On the keychain thread only.
    void startNext() {
        if (busy_ || queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (job.op == Op::Marker) {
            Outcome done;
            done.ok = true;
            finish(std::move(job.answered), done);
            startNext();
            return;
        }
        // The keychain module is loaded with the first job, on this thread, never at start-up.
        auto* module = loadModule<KeychainModule>(kModuleFile, QStringLiteral("keychain_module"));
        if (!module) {
            Outcome outcome;
            outcome.error = QStringLiteral("no keychain module");
            finish(std::move(job.answered), outcome);
            startNext();
            return;
        }
        busy_ = true;
        const auto op = job.op == Op::Read    ? KeychainModule::Op::Read
                        : job.op == Op::Write ? KeychainModule::Op::Write
                                              : KeychainModule::Op::Delete;
        // The answer comes on this thread's event loop; the next job starts from there.
        module->start(op, job.service, job.key, job.value,
                      [this, answered = std::move(job.answered)](const Outcome& outcome) mutable {
                          finish(std::move(answered), outcome);
                          busy_ = false;
                          // Not from inside the keychain's own signal.
                          QMetaObject::invokeMethod(context_, [this] { startNext(); }, Qt::QueuedConnection);
                      });
    }

    static void finish(std::function<void(const Outcome&)> answered, const Outcome& outcome) {
        if (!answered) return;
        Dispatch::mainAsync([answered = std::move(answered), outcome] { answered(outcome); });
    }

    QThread* thread_;
    QObject* context_;
    std::deque<Job> queue_;
    bool busy_ = false;
};

struct Store {
    QMutex mutex;
    bool memoryOnly = false;
    bool lastAnswerFailed = false;
    int pending = 0;
    // Values known in this run, by service and key: a text, or known to be absent.
    QHash<QString, std::optional<QString>> remembered;
    std::unique_ptr<KeychainThread> keychain;

    KeychainThread& thread() {
        if (!keychain) keychain = std::make_unique<KeychainThread>();
        return *keychain;
    }

    bool keychainWanted() {
        if (memoryOnly) return false;
        if (Settings::value(QStringLiteral("secure_store")) == QLatin1String("memory")) {
            memoryOnly = true;
            Log::info(QStringLiteral("secure store: no keychain (the setting \"secure_store\" asks for memory); "
                                     "secrets are kept for this run only"));
            return false;
        }
        return true;
    }
};

Store& store() {
    static Store instance;
    return instance;
}

QString slot(const QString& service, const QString& key) { return service + QLatin1Char('\n') + key; }

const char* opName(Op op) {
    switch (op) {
    case Op::Read:
        return "reading";
    case Op::Write:
        return "writing";
    case Op::Delete:
        return "removing";
    default:
        return "";
    }
}

// Sends one job; `answered` (on the main thread) gets whether the keychain did it, with
// the outcome. A failure is logged here, by key and error only.
void send(Op op, const QString& service, const QString& key, const QString& value,
          std::function<void(bool ok, const Outcome&)> answered = {}) {
    Store& s = store();
    ++s.pending;
    Job job;
    job.op = op;
    job.service = service;
    job.key = key;
    job.value = value;
    job.answered = [op, key, answered = std::move(answered)](const Outcome& outcome) {
        Store& s = store();
        bool ok = outcome.ok;
        // Nothing to read or to remove is an answer, not a failure.
        if (op != Op::Write && outcome.notFound) ok = true;
        {
            QMutexLocker lock(&s.mutex);
            --s.pending;
            s.lastAnswerFailed = !ok;
        }
        if (!ok)
            Log::info(QStringLiteral("secure store: %1 \"%2\" failed in the keychain (%3)")
                          .arg(QLatin1String(opName(op)), key,
                               outcome.error.isEmpty() ? QStringLiteral("no reason given") : outcome.error));
        if (answered) answered(ok, outcome);
    };
    s.thread().enqueue(std::move(job));
}

} // namespace

QString SecureStore::serviceName() { return QStringLiteral("torvask (%1)").arg(Settings::homeDirectory()); }

std::optional<QString> SecureStore::value(const QString& key) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.remembered.value(slot(serviceName(), key), std::nullopt);
}

bool SecureStore::isKnown(const QString& key) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.remembered.contains(slot(serviceName(), key));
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
    send(Op::Write, service, key, value);
}

void SecureStore::removeValue(const QString& key) {
    Store& s = store();
    const QString service = serviceName();
    QMutexLocker lock(&s.mutex);
    const auto known = s.remembered.constFind(slot(service, key));
    const bool alreadyAbsent = known != s.remembered.cend() && !known->has_value();
    s.remembered.insert(slot(service, key), std::nullopt);
    if (alreadyAbsent || !s.keychainWanted()) return;
    send(Op::Delete, service, key, QString());
}

void SecureStore::load(const QStringList& keys, std::function<void(const Loaded&)> done) {
    Store& s = store();
    const QString service = serviceName();
    QMutexLocker lock(&s.mutex);
    if (!s.keychainWanted() || keys.isEmpty()) {
        Dispatch::mainAsync([done = std::move(done), readable = !s.memoryOnly] {
            if (done) done(Loaded{readable, {}});
        });
        return;
    }
    // The answers are gathered here and handed over with the last one.
    auto loaded = std::make_shared<Loaded>();
    loaded->readable = true;
    auto left = std::make_shared<int>(int(keys.size()));
    for (const QString& key : keys) {
        send(Op::Read, service, key, QString(),
             [service, key, loaded, left, done](bool ok, const Outcome& outcome) {
                 if (!ok) {
                     loaded->readable = false;
                 } else if (outcome.ok) {
                     loaded->found.insert(key, outcome.text);
                 }
                 if (ok) {
                     Store& s = store();
                     QMutexLocker lock(&s.mutex);
                     if (!s.remembered.contains(slot(service, key))) {
                         std::optional<QString> value;
                         if (outcome.ok) value = outcome.text;
                         s.remembered.insert(slot(service, key), value);
                     }
                 }
                 if (--*left == 0 && done) done(*loaded);
             });
    }
}

void SecureStore::whenSettled(std::function<void()> done) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    if (!s.keychain) {
        Dispatch::mainAsync(std::move(done));
        return;
    }
    ++s.pending;
    Job marker;
    marker.answered = [done = std::move(done)](const Outcome&) {
        Store& s = store();
        {
            QMutexLocker lock(&s.mutex);
            --s.pending;
        }
        if (done) done();
    };
    s.thread().enqueue(std::move(marker));
}

bool SecureStore::usesKeychain() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.keychainWanted() && !s.lastAnswerFailed;
}

int SecureStore::pendingJobs() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.pending;
}

void SecureStore::forgetRemembered() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    // Without a keychain nothing else holds them: forgetting is losing, as at the end of a run.
    s.remembered.clear();
}
