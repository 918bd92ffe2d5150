#pragma once
#include "BaseNavBarViewController.h"
#include "Switch.h"

#include <QString>

// How the firm's notices reach the member: one of three ways of receiving them, and
// whether they sound and vibrate. Every change is sent at once, all three values together;
// the sign-in record takes them when the service accepts, and the controls go back to the
// values in force when it does not.
class NoticeSettingViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;

    void pressChangeSelect(Control* sender);
    void pressChangSwitchState(Control* sender);
    void settingNopticeMethod();

    // The scene's views.
    Switch* switchTwo = nullptr; // vibrate
    Switch* switchOne = nullptr; // sound
    Button* btnThree = nullptr;  // "2"
    Button* btnTwo = nullptr;    // "1"
    Button* btnOne = nullptr;    // "0"
    QString normalImage;
    QString selectedImage;
    // The values to send: "0", "1" or "2"; and "1" on, "0" off.
    QString receiveType;
    QString voiceType;
    QString shockType;

private:
    struct Values {
        QString receive, voice, shock;
    };
    View* addRow(double y, const QString& title);
    // Shows `values` on the controls and takes them as the ones to send.
    void show(const Values& values);
    // The values the record holds now, each read as a number.
    static Values recordValues();
    // What the record held last: the values in force.
    Values stored_;
};
