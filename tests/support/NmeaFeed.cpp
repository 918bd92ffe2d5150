/*
 * Feeds the app fake GPS positions as NMEA sentences over a loopback TCP socket. The constructor
 * opens a listener on a free port, starts a thread that accepts the app's connection, and repoints
 * the location settings at it after saving the old values. send() writes one sentence to the
 * newest connection, and the destructor stops the thread and restores the settings. The accepted
 * descriptor and the sentence counter are shared between threads under one mutex.
 */
#include "NmeaFeed.h"

#include "Settings.h"
#include "TestEnv.h"

#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

struct NmeaFeed::State {
    int listener = -1;
    int peer = -1;
    int sent = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex mutex;
    QString source, parameters; // the settings before the feed took them
};

NmeaFeed::NmeaFeed() : state_(std::make_shared<State>()) {
    State& s = *state_;
    const QString address = TestEnv::loopbackAddress();
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    // sin_port stays 0 in the value-initialised address, so the system picks the port, which is
    // read back below.
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s.listener, 4) != 0) {
        ::close(s.listener);
        s.listener = -1;
        return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    // Polls in 50 ms slices so the destructor's stopping flag is seen promptly.
    s.acceptor = std::thread([&s] {
        while (!s.stopping) {
            pollfd p{s.listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(s.mutex);
            if (s.peer >= 0) ::close(s.peer); // the latest source is the one fed
            s.peer = fd;
        }
    });
    // The old values are saved before being overwritten, so the destructor can put them back.
    s.source = Settings::value(QStringLiteral("location_source"));
    s.parameters = Settings::value(QStringLiteral("location_parameters"));
    Settings::set(QStringLiteral("location_source"), QStringLiteral("nmea"));
    Settings::set(QStringLiteral("location_parameters"),
                  QStringLiteral("nmea.source=socket://%1:%2").arg(address).arg(port));
}

NmeaFeed::~NmeaFeed() {
    State& s = *state_;
    s.stopping = true;
    if (s.acceptor.joinable()) s.acceptor.join();
    if (s.peer >= 0) ::close(s.peer);
    // A failed listener means the constructor returned before touching the settings, so there is
    // nothing to restore.
    if (s.listener < 0) return;
    ::close(s.listener);
    Settings::set(QStringLiteral("location_source"), s.source);
    Settings::set(QStringLiteral("location_parameters"), s.parameters);
}

bool NmeaFeed::started() const { return state_->listener >= 0; }

bool NmeaFeed::waitForSource() {
    return TestEnv::waitUntil([this] {
        std::lock_guard lock(state_->mutex);
        return state_->peer >= 0;
    });
}

bool NmeaFeed::send(double latitude, double longitude) {
    std::lock_guard lock(state_->mutex);
    if (state_->peer < 0) return false;
    // Each sentence is one second later than the last, starting at 8 × 3600 seconds, so the first
    // reads 080000.00 and the second 080001.00.
    const QByteArray line = sentence(latitude, longitude, 8 * 3600 + state_->sent++);
    // True only when the whole line went out in a single send. It is false while no connection has
    // been accepted.
    return ::send(state_->peer, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size();
}

QByteArray NmeaFeed::sentence(double latitude, double longitude, int seconds) {
    // Degrees and decimal minutes: ddmm.mmmm north or south, dddmm.mmmm east or west.
    auto angle = [](double value, int degreeDigits) {
        // The hemisphere is written separately, so only the magnitude is used. For example, 31.5
        // gives degrees "31" and minutes 30, padded to "3130.0000"; 121.05 gives "12103.0000".
        const double a = std::fabs(value);
        const int degrees = int(a);
        return QByteArray::number(degrees).rightJustified(degreeDigits, '0') +
               QByteArray::number((a - degrees) * 60, 'f', 4).rightJustified(7, '0');
    };
    // For example, seconds 3723 give hours 01, minutes 02 and seconds 03, written "010203.00".
    const QByteArray time = QByteArray::number(seconds / 3600).rightJustified(2, '0') +
                            QByteArray::number(seconds / 60 % 60).rightJustified(2, '0') +
                            QByteArray::number(seconds % 60).rightJustified(2, '0') + ".00";
    const QByteArray body = "GPRMC," + time + ",A," + angle(latitude, 2) + (latitude < 0 ? ",S," : ",N,") +
                            angle(longitude, 3) + (longitude < 0 ? ",W," : ",E,") + "0.0,0.0,141226,,,A";
    char sum = 0;
    // The checksum is the XOR of every character between "$" and "*", written as two uppercase hex
    // digits, so a sum of 10 becomes "0A".
    for (char c : body) sum ^= c;
    return "$" + body + "*" + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}
