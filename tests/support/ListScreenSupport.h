#pragma once
#include "AppHarness.h"
#include "FirmServices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

class SegmentedControl;

// Helpers for the tests of the member's list screens (notices, status list).
namespace ListScreenSupport {

// The member every list test signs in as.
inline const QString kMobile = QStringLiteral("13912345678");
void signIn();

// {"IsSuccess": true, "data": rows}.
QJsonObject listAnswer(const QJsonArray& rows);

// A finger on one segment of a switch.
void tapSegment(AppHarness& h, SegmentedControl* control, int segment);

// Holds the answers of an operation until the test opens it, so a test can look at a
// screen while its request is out. Every request waits (on the server's thread) for the
// gate, then gets the answer its responder works out; a gate never opened lets go when
// the test ends.
class Gate {
public:
    Gate();
    ~Gate();
    // Answers of `operation` wait for the gate, then come from `responder`.
    void hold(FirmService& service, const QString& operation, FirmService::Responder responder);
    void open();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace ListScreenSupport
