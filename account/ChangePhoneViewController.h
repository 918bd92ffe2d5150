#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"
#include "VerifyCodeCountdown.h"

#include <QJsonValue>
#include <QMap>

// Moves the account to a new phone number, confirmed by a code sent to that number. An
// accepted change signs the member out (the record's "Id" emptied, its other values kept)
// and brings up the login stack over the home tab, for a login with the new number.
class ChangePhoneViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    ChangePhoneViewController();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void keyboardHide();
    void getActiveCodeBtn(Control* sender);
    void getActiveCodeFromServer() { countDown.getActiveCodeFromServer(); }
    void timeFireMethod() { countDown.timeFireMethod(); }
    void pressConfirmChangePhoneBtn(Control* sender);
    void changePhoneMethod();

    int secondsCountDown() const { return countDown.secondsCountDown(); }
    bool getTwoCode() const { return countDown.getTwoCode(); }

    // The scene's views.
    Label* activeCodeLabel = nullptr;
    Button* getCodeBtn = nullptr;
    TextField* activeCodeTextFd = nullptr;
    TextField* newPhoneNumberTextFd = nullptr;
    TextField* oldPhoneNumberTextFd = nullptr;
    Button* confirmBtn = nullptr;

    VerifyCodeCountdown countDown;

private:
    void changeAccepted(const QMap<QString, QString>& record, const QJsonValue& answer);
    void changeRefused(const QJsonValue& answer);
};
