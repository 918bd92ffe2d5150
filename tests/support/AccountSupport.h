#pragma once
#include "AppHarness.h"
#include "FirmServices.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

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

} // namespace AccountSupport
