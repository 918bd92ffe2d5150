#pragma once
#include "Button.h"
#include "Clock.h"
#include "Label.h"
#include "TextField.h"

#include <QPointer>
#include <QString>
#include <memory>

class ViewController;

// The verification-code request with its one-minute resend countdown, as the registration,
// password-recovery and phone-change screens carry it. Each screen owns one and gives it its
// own "type", idle text and whether the answer is logged.
//
// A request sends "mobile" and "type" to "Captcha.ashx" from the background queue and starts
// counting down from 60 on the platform clock; the code button stays disabled until the
// countdown ends, the service refuses, or the request fails. The timer and the reply keep
// the screen alive, so a countdown that outlives its screen still ends cleanly at 0.
class VerifyCodeCountdown {
public:
    struct Config {
        QString type;      // "1" registration, "2" password recovery, "3" phone change
        QString idleText;  // what the label shows while no countdown runs
        bool logsAnswer = false;
    };
    static constexpr int kSeconds = 60;
    static constexpr double kTick = 1.0;

    explicit VerifyCodeCountdown(Config config);
    ~VerifyCodeCountdown();
    VerifyCodeCountdown(const VerifyCodeCountdown&) = delete;
    VerifyCodeCountdown& operator=(const VerifyCodeCountdown&) = delete;

    // The screen and its views; the label gets the idle text. `screen` must own this object.
    void attach(ViewController* screen, TextField* phoneField, Label* activeCodeLabel, Button* codeButton);

    void getActiveCodeFromServer();
    void timeFireMethod();
    // Back to idle: the idle text, 60 seconds, no timer, the button enabled.
    void reset();

    int secondsCountDown() const { return secondsCountDown_; }
    bool getTwoCode() const { return getTwoCode_; }
    const std::shared_ptr<Timer>& countDownTimer() const { return countDownTimer_; }
    const Config& config() const { return config_; }

    static QString remainingText(int seconds);

private:
    Config config_;
    ViewController* screen_ = nullptr;
    QPointer<TextField> phoneField_;
    QPointer<Label> label_;
    QPointer<Button> button_;
    int secondsCountDown_ = kSeconds;
    std::shared_ptr<Timer> countDownTimer_;
    bool getTwoCode_ = false;
};
