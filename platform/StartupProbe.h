#pragma once
// What start-up reports of itself for the start-up benchmark, shared by the app and by the
// benchmark's minimal Qt program. Header-only, so that program measures Qt alone and links
// nothing of ours.
#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <ctime>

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

} // namespace StartupProbe
