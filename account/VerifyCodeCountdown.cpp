#include "VerifyCodeCountdown.h"

#include "AppDelegate.h"
#include "DBMessage.h"
#include "Dispatch.h"
#include "Envelope.h"
#include "Log.h"
#include "LogFormat.h"
#include "ProgressHUD.h"
#include "ViewController.h"

VerifyCodeCountdown::VerifyCodeCountdown(Config config) : config_(std::move(config)) {}

VerifyCodeCountdown::~VerifyCodeCountdown() {
    // Only reached once nothing captures the screen any more, so the timer is already
    // stopped; this is for screens torn down by other means (the app going away).
    if (countDownTimer_) countDownTimer_->invalidate();
}

void VerifyCodeCountdown::attach(ViewController* screen, TextField* phoneField, Label* activeCodeLabel,
                                 Button* codeButton) {
    screen_ = screen;
    phoneField_ = phoneField;
    label_ = activeCodeLabel;
    button_ = codeButton;
    if (label_) label_->setText(config_.idleText);
}

QString VerifyCodeCountdown::remainingText(int seconds) { return QStringLiteral("还剩%1秒").arg(seconds); }

void VerifyCodeCountdown::getActiveCodeFromServer() {
    if (getTwoCode_ || !screen_) return;
    // Read on the main thread: the request carries what the field holds at the tap.
    const QString mobile = phoneField_ ? phoneField_->text() : QString();
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->validateMobile(mobile)) {
        ProgressHUD::showShortError(QStringLiteral("非法的手机号"));
        return;
    }

    getTwoCode_ = true;
    if (label_) label_->setText(remainingText(secondsCountDown_));
    if (button_) button_->setEnabled(false);
    std::shared_ptr<ViewController> screen = screen_->sharedFromThis();
    countDownTimer_ = Timer::scheduled(kTick, true, [screen, this] { timeFireMethod(); });

    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), mobile);
    params.insert(QStringLiteral("type"), config_.type);

    HttpRequestManager::Success success = [screen, this](const QJsonValue& answer) {
        if (config_.logsAnswer) Log::info(QStringLiteral("getVerifyCode:%1").arg(LogFormat::describe(answer)));
        if (Envelope::isSuccess(answer)) return; // the code is on its way by text message
        const QString msg = Envelope::msg(answer);
        ProgressHUD::showShortError(msg.isEmpty() ? QStringLiteral("获取验证码失败") : msg);
        reset();
    };
    HttpRequestManager::Failure fail = [screen, this](const HttpError&) {
        ProgressHUD::showShortError(QStringLiteral("获取验证码失败"));
        reset();
    };
    // The job hands its blocks over rather than copying them, so the screen they hold is
    // never let go of on the background thread.
    Dispatch::backgroundAsync([params, success = std::move(success), fail = std::move(fail)]() mutable {
        DBMessage::shareInstance()->callInterfaceByType(params, QStringLiteral("Captcha.ashx"), std::move(success),
                                                        std::move(fail));
    });
}

void VerifyCodeCountdown::timeFireMethod() {
    --secondsCountDown_;
    if (secondsCountDown_ != 0) {
        if (label_) label_->setText(remainingText(secondsCountDown_));
        return;
    }
    reset();
}

void VerifyCodeCountdown::reset() {
    getTwoCode_ = false;
    if (label_) label_->setText(config_.idleText);
    secondsCountDown_ = kSeconds;
    if (countDownTimer_) {
        // Dropping the timer lets go of the screen it holds; the clock keeps the running
        // block alive until it returns.
        std::shared_ptr<Timer> timer = std::move(countDownTimer_);
        timer->invalidate();
    }
    if (button_) button_->setEnabled(true);
}
