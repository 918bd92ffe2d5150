#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

// A position source of our own on loopback: Qt's NMEA source connects to it and reads the
// fixes it is sent, as recorded GPS sentences ("$GPRMC"), each one a second after the last.
// Starting it points the settings "location_source" and "location_parameters" at it, so the
// next map that shows the user's location follows these fixes.
//
//     NmeaFeed feed; ... open a map in follow mode ...;
//     ASSERT_TRUE(feed.waitForSource()); feed.send(30.25, 120.16);
class NmeaFeed {
public:
    NmeaFeed();
    ~NmeaFeed();
    NmeaFeed(const NmeaFeed&) = delete;
    NmeaFeed& operator=(const NmeaFeed&) = delete;

    bool started() const;
    // Waits (pumping the event loop) until a source has connected.
    bool waitForSource();
    // Sends one fix to the connected source; false when none is connected.
    bool send(double latitude, double longitude);

    // One "$GPRMC" sentence with its checksum, for a fix at `seconds` past midnight.
    static QByteArray sentence(double latitude, double longitude, int seconds);

    struct State;

private:
    std::shared_ptr<State> state_;
};
