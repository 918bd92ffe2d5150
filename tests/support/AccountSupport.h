#pragma once
#include "AppHarness.h"
#include "FirmServices.h"
#include "ProgressHUD.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class LoginViewController;
class TextField;

// Helpers for the account screens' tests: the login stack reached as a user reaches it,
// member answers as the main service gives them, and waits on what the HUD shows.
namespace AccountSupport {

// A valid number for every screen.
inline const QString kPhone = QStringLiteral("13800138000");

// The "Data" of a login or registration answer for member `id`.
QJsonObject memberData(const QString& id = QStringLiteral("1024"));
// {"IsSuccess": true, "Msg": msg, "Data": memberData()}.
QJsonObject memberAnswer(const QString& msg = QStringLiteral("成功"));
QJsonObject refusal(const QString& msg, int code = 0);

// A harness set up but not launched (screen `height` high), for launchPastGuide.
AppHarness::Options unlaunched(double height = 568);
// Launches with the first-start guide already seen, so the screens are in reach.
void launchPastGuide(AppHarness& h);

// Taps the member's tab while signed out, which brings up the login stack; the login screen.
LoginViewController* openLoginFromMemberTab(AppHarness& h);

// Puts `text` in the field as typed.
void fill(TextField* field, const QString& text);

// Waits until the HUD history holds `entry` ("notice:…", "error:…", "success:…").
bool waitForHud(AppHarness& h, const QString& entry);
// Waits until a console log line starts with `prefix`.
bool waitForLog(AppHarness& h, const QString& prefix);

// The lower-case hex MD5 of the UTF-8 bytes of `text`, worked out apart from the app.
QString md5(const QString& text);

// One scripted answer of the main service (HTTP status and body) and the HUD entry the
// screen shows for it.
struct ScriptedAnswer {
    const char* name;
    int status;
    QByteArray body;
    QString shown;
};

// The loopback services and the app launched on a `screenHeight`-point screen, past the
// guide, with the login screen brought up from the member's tab and the HUD history clear.
struct LoginStackTest : ::testing::Test {
    explicit LoginStackTest(double screenHeight = 568) : h(unlaunched(screenHeight)) {}

    FirmServices services;
    AppHarness h;
    LoginViewController* login = nullptr;

    void SetUp() override {
        ASSERT_TRUE(services.started());
        launchPastGuide(h);
        login = openLoginFromMemberTab(h);
        ASSERT_NE(login, nullptr);
        ProgressHUD::clearHistory();
    }
};

} // namespace AccountSupport
