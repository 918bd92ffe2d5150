/*
 * Builds the pieces the account-screen tests share: member answers and refusals in the main
 * service's JSON shape, harness options for a launch put off until later, and waits that poll the
 * HUD history or the console log. unlaunched and launchPastGuide work as a pair: the first leaves
 * the harness unlaunched, so the second can store the guide flag before the app starts.
 */
#include "AccountSupport.h"

#include "LoginViewController.h"
#include "TestEnv.h"
#include "TextField.h"
#include "UserDefaults.h"

#include <QCryptographicHash>

namespace AccountSupport {

QJsonObject memberData(const QString& id) {
    return QJsonObject{{"CreateTime", "2014-05-06 10:21:00"},
                       {"Id", id},
                       {"Mobile", kPhone},
                       {"Points", 12},
                       {"Pwd", "e10adc3949ba59abbe56e057f20f883e"},
                       {"ReceiveMess", 2},
                       {"Sound", true},
                       {"Status", 1},
                       {"Vibrate", false},
                       {"Token", "tk-" + id},
                       {"NickName", QJsonValue::Null}};
}

QJsonObject memberAnswer(const QString& msg) {
    // Always carries the default member's data (memberData()'s default id), whatever message is
    // given.
    return QJsonObject{{"IsSuccess", true}, {"Msg", msg}, {"Code", 0}, {"Data", memberData()}};
}

QJsonObject refusal(const QString& msg, int code) {
    return QJsonObject{{"IsSuccess", false}, {"Msg", msg}, {"Code", code}};
}

AppHarness::Options unlaunched(double height) {
    AppHarness::Options o;
    o.screenHeight = height;
    o.launch = false;
    return o;
}

void launchPastGuide(AppHarness& h) {
    // Stored before h.launch(), so the flag is already there when the app starts.
    UserDefaults::standard().setBool(true, QStringLiteral("firstLogin"));
    h.launch();
}

LoginViewController* openLoginFromMemberTab(AppHarness& h) {
    // The member's tab is the tab bar's second button, index 1.
    h.tap(h.tabs()->buttons().at(1));
    return h.visible<LoginViewController>();
}

void fill(TextField* field, const QString& text) {
    if (field) field->setText(text);
}

bool waitForHud(AppHarness& h, const QString& entry) {
    // `entry` is captured by value and must equal a whole history entry, not just part of one.
    return h.waitFor([&h, entry] { return h.hudHistory().contains(entry); });
}

bool waitForLog(AppHarness& h, const QString& prefix) {
    return h.waitFor([prefix] {
        // A line passes when `prefix` appears anywhere in it.
        for (const QString& line : TestEnv::logLines())
            if (line.contains(prefix)) return true;
        return false;
    });
}

QString md5(const QString& text) {
    // toHex() gives lower-case hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace AccountSupport
