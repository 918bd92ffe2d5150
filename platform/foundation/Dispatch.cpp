#include "Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// A block on its way to the main queue. One still queued when the application object goes
// never runs: Qt then deletes it while it holds the queue's lock, and a widget deleted there
// (one of a screen the block keeps alive) waits for that same lock, so the quit would hang.
// Such a block is set aside instead, neither run nor deleted: the process is ending.
class QueuedWork {
public:
    explicit QueuedWork(std::function<void()> work) : work_(std::move(work)) {}
    QueuedWork(QueuedWork&& other) noexcept : work_(std::exchange(other.work_, nullptr)) {}
    QueuedWork(const QueuedWork&) = delete;
    QueuedWork& operator=(const QueuedWork&) = delete;
    QueuedWork& operator=(QueuedWork&&) = delete;
    ~QueuedWork() {
        if (!work_ || !QCoreApplication::closingDown()) return;
        // A block posted from another thread (a keychain answer, say) while the application
        // goes is let go on that thread, so two threads may set blocks aside at once.
        static std::mutex lock;
        static auto* setAside = new std::vector<std::function<void()>>;
        std::lock_guard guard(lock);
        setAside->push_back(std::move(work_));
    }
    void operator()() {
        // What the block holds goes as soon as it has run, as it always did.
        std::function<void()> work = std::exchange(work_, nullptr);
        if (work) work();
    }

private:
    std::function<void()> work_;
};
} // namespace

namespace Dispatch {
void mainAsync(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), QueuedWork(std::move(work)),
                              Qt::QueuedConnection);
}
void backgroundAsync(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}
bool isMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace Dispatch
