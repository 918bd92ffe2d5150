/*
 * Runs work on the main thread's event loop or on the global thread pool, and tells whether the
 * caller is on the main thread.
 */
#include "Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace Dispatch {
void mainAsync(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}
void backgroundAsync(std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }
bool isMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace Dispatch
