// The keychain, as a module that the secure store loads with its first job.
#include "KeychainModule.h"

#include <QObject>
#include <qt6keychain/keychain.h>

class KeychainPlugin : public QObject, public KeychainModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskKeychainModule_iid)
    Q_INTERFACES(KeychainModule)
public:
    void start(Op op, const QString& service, const QString& key, const QString& value,
               std::function<void(const Answer&)> answered) override {
        QKeychain::Job* job = nullptr;
        switch (op) {
        case Op::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case Op::Write: {
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setTextData(value);
            job = write;
            break;
        }
        case Op::Delete:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        // Each job type is keyed the same way, so the write job gets its text inside the switch
        // and the shared setup happens here once for all three operations.
        job->setKey(key);
        // The job deletes itself after it emits finished, so the handler may use `j` only while it
        // runs.
        job->setAutoDelete(true);
        // When no keychain can be reached, the job fails instead of keeping the secret outside the
        // keychain.
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, [answered = std::move(answered)](QKeychain::Job* j) {
            Answer answer;
            answer.ok = j->error() == QKeychain::NoError;
            // A missing entry gives ok false and notFound true; the caller decides whether that
            // counts as a failure.
            answer.notFound = j->error() == QKeychain::EntryNotFound;
            answer.error = j->errorString();
            // Only read jobs carry text. For write and delete jobs the cast yields null, and text
            // stays empty.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) answer.text = read->textData();
            if (answered) answered(answer);
        });
        // The job starts only after the handler is connected, so its finished signal cannot be
        // missed.
        job->start();
    }
};

#include "KeychainPlugin.moc"
