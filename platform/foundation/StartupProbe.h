#pragma once
// What start-up reports of itself for the start-up benchmark, shared by the app and by the
// benchmark's minimal Qt program. Header-only, so that program measures Qt alone and links
// nothing of ours.
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QString>
#include <ctime>
#include <functional>

namespace StartupProbe {

// The system's monotonic clock in nanoseconds, so a benchmark that started the process can
// tell how long each step took from its own start time.
inline qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The shared libraries mapped into this process.
inline int mappedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0) continue;
        const QByteArray path = line.mid(slash);
        if (path.endsWith(".so") || path.contains(".so.")) paths.insert(path);
    }
    return int(paths.size());
}

// The resident size of this process in kilobytes, as the system counts it.
inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Tells `done` the time at which `window` has drawn its first frame, children included. A
// window hears of its paint before its children paint, so the frame is only done when an
// event posted from that paint at high priority arrives: the paint pass runs to its end
// first, and nothing posted before it may run in between.
class FirstFrame : public QObject {
public:
    FirstFrame(QObject* window, std::function<void(qint64)> done)
        : QObject(window), window_(window), done_(std::move(done)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }

protected:
    void customEvent(QEvent* event) override {
        if (event->type() != QEvent::User || !done_) return;
        window_->removeEventFilter(this);
        auto done = std::move(done_);
        done_ = nullptr;
        done(monotonicNs());
        deleteLater();
    }

private:
    QObject* window_;
    std::function<void(qint64)> done_;
    bool posted_ = false;
};

} // namespace StartupProbe
