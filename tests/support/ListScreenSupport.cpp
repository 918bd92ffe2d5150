/*
 * Fixtures for the list screens' tests: a saved sign-in, a success answer wrapping rows, taps by
 * segment position, and Gate, which stalls a service operation's answers on the server's thread
 * until the test releases them.
 */
#include "ListScreenSupport.h"

#include "SegmentedControl.h"
#include "SignInRecord.h"

#include <QJsonDocument>
#include <chrono>

namespace ListScreenSupport {

void signIn() {
    SignInRecord::save({{"Id", "42"}, {"Mobile", kMobile}, {"Token", "t0k3n"}});
}

QJsonObject listAnswer(const QJsonArray& rows) {
    return QJsonObject{{"IsSuccess", true}, {"data", rows}};
}

void tapSegment(AppHarness& h, SegmentedControl* control, int segment) {
    // Taps the centre of the segment. With a width of 300 and 3 segments each one is 100 wide, so
    // segment 1 is hit at x 150, at mid-height, mapped into window coordinates.
    const double width = control->width() / double(control->numberOfSegments());
    const QPoint at(int(width * segment + width / 2), control->height() / 2);
    h.tapAt(control->mapTo(h.window(), at));
}

Gate::Gate() : state_(std::make_shared<State>()) {}

// Opening on destruction lets requests that are still waiting go on, so server threads are not
// left blocked.
Gate::~Gate() {
    open();
}

void Gate::hold(FirmService& service, const QString& operation, FirmService::Responder responder) {
    // The closure holds its own share of the state, so the state stays valid after the Gate is
    // gone.
    service.replyBy(operation, [state = state_, responder](const WireRequest& request) {
        {
            std::unique_lock lock(state->mutex);
            // A bound so that a test that forgets the gate still ends.
            state->wake.wait_for(lock, std::chrono::seconds(20), [&] { return state->open; });
        }
        return responder(request);
    });
}

void Gate::open() {
    {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
    }
    // Notifying after the lock is released wakes every waiting request; each one re-checks `open`
    // under the mutex.
    state_->wake.notify_all();
}

} // namespace ListScreenSupport
