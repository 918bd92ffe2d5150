/*
 * Builds the message settings in code. Three image buttons offer exclusive receive choices, and
 * two switches control sound and vibration; all of them start from the sign-in record. Each change
 * is shown at once and sent to MessSetting.ashx with all three values: receive is "0", "1" or "2",
 * and the other two are "0" or "1". stored_ holds the values last read or confirmed. A success
 * copies the sent values into stored_ and the record, and the failure callback redraws the
 * controls from stored_.
 */
#include "NoticeSettingViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "Envelope.h"
#include "Image.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(NoticeSettingViewController)

namespace {

// A record value read as a number: absent or not numeric is 0.
qint64 numberOf(const QString& key) {
    // The stored string is wrapped in a QJsonValue so that Envelope::integerValue does the
    // conversion.
    return Envelope::integerValue(QJsonValue(SignInRecord::value(key).value_or(QString())));
}

Label* sectionLabel(View* parent, double y, const QString& text) {
    auto* label = new Label(Rect{15, y, 290, 30});
    label->setText(text);
    label->setFont(Font::systemFontOfSize(13));
    label->setTextColor(rgb(128, 128, 128));
    parent->addSubview(label);
    return label;
}

} // namespace

void NoticeSettingViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("消息设置"));
    normalImage = QStringLiteral("notice-btn-normal.png");
    selectedImage = QStringLiteral("notice-btn-selected.png");
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());

    sectionLabel(root, 72, QStringLiteral("接收方式"));
    const QString choices[] = {QStringLiteral("接收全部消息"), QStringLiteral("只接收运单消息"),
                               QStringLiteral("不接收消息")};
    // Pointers to the member fields let the loop fill btnOne to btnThree. The choices, buttons and
    // names arrays share the index i.
    Button** buttons[] = {&btnOne, &btnTwo, &btnThree};
    const char* names[] = {"btnOne", "btnTwo", "btnThree"};
    for (int i = 0; i < 3; ++i) {
        // The rows sit at y 102, 146 and 190, each 44 points below the one before.
        View* row = addRow(102 + 44 * i, choices[i]);
        auto* button = new Button(Rect{265, 0, 55, 44});
        button->setObjectName(names[i]);
        button->setImage(normalImage, ControlStateNormal);
        // All three buttons share one handler, which tells them apart by comparing the sender.
        button->addTarget(ControlEvent::TouchUpInside,
                          [this](Control* sender) { pressChangeSelect(sender); });
        row->addSubview(button);
        *buttons[i] = button;
    }

    sectionLabel(root, 240, QStringLiteral("提醒方式"));
    Switch** switches[] = {&switchOne, &switchTwo};
    const QString switchTitles[] = {QStringLiteral("声音"), QStringLiteral("振动")};
    const char* switchNames[] = {"switchOne", "switchTwo"};
    for (int i = 0; i < 2; ++i) {
        // The switch rows sit at y 270 and 314.
        View* row = addRow(270 + 44 * i, switchTitles[i]);
        auto* control = new Switch(Rect{254, 6.5, 51, 31});
        control->setObjectName(switchNames[i]);
        control->setOnTintColor(AccountForm::accentColor());
        // The handler is tied to ValueChanged, so the switch has already flipped when it reads
        // isOn.
        control->addTarget(ControlEvent::ValueChanged,
                           [this](Control* sender) { pressChangSwitchState(sender); });
        row->addSubview(control);
        *switches[i] = control;
    }

    // stored_ must be set before any change can happen, because a failed request restores the
    // controls from it.
    stored_ = recordValues();
    show(stored_);
}

View* NoticeSettingViewController::addRow(double y, const QString& title) {
    auto* row = new View(Rect{0, y, 320, 44});
    row->setBackgroundColor(Qt::white);
    view()->addSubview(row);
    auto* label = new Label(Rect{15, 0, 240, 43});
    label->setText(title);
    label->setFont(Font::systemFontOfSize(16));
    label->setTextColor(rgb(51, 51, 51));
    row->addSubview(label);
    auto* line = new View(Rect{15, 43, 305, 1});
    line->setBackgroundColor(rgb(221, 221, 221));
    row->addSubview(line);
    return row;
}

NoticeSettingViewController::Values NoticeSettingViewController::recordValues() {
    const qint64 receive = numberOf(QStringLiteral("ReceiveMess"));
    Values values;
    // Any number other than 0 or 1 maps to "2": for example, 5 or -1 selects the third choice. A
    // missing value reads as 0 and selects the first.
    values.receive =
        receive == 0 ? QStringLiteral("0") : (receive == 1 ? QStringLiteral("1") : QStringLiteral("2"));
    // Any non-zero number turns the switch on, for example 2 gives "1".
    values.voice = numberOf(QStringLiteral("Sound")) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    values.shock = numberOf(QStringLiteral("Vibrate")) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    return values;
}

// Sets the three working values and redraws every control from them. For the values recordValues
// gives, exactly one button gets the selected image.
void NoticeSettingViewController::show(const Values& values) {
    receiveType = values.receive;
    voiceType = values.voice;
    shockType = values.shock;
    btnOne->setImage(receiveType == QLatin1String("0") ? selectedImage : normalImage, ControlStateNormal);
    btnTwo->setImage(receiveType == QLatin1String("1") ? selectedImage : normalImage, ControlStateNormal);
    btnThree->setImage(receiveType == QLatin1String("2") ? selectedImage : normalImage, ControlStateNormal);
    switchOne->setOn(voiceType == QLatin1String("1"));
    switchTwo->setOn(shockType == QLatin1String("1"));
}

void NoticeSettingViewController::pressChangeSelect(Control* sender) {
    // The handler starts from the current values, so only the receive choice changes. Any sender
    // other than btnOne or btnTwo selects the third choice.
    Values values{receiveType, voiceType, shockType};
    if (sender == btnOne)
        values.receive = QStringLiteral("0");
    else if (sender == btnTwo)
        values.receive = QStringLiteral("1");
    else
        values.receive = QStringLiteral("2");
    // The new choice is shown before the request goes out, so the buttons change at once.
    show(values);
    settingNopticeMethod();
}

void NoticeSettingViewController::pressChangSwitchState(Control* sender) {
    auto* control = static_cast<Switch*>(sender);
    const QString value = control->isOn() ? QStringLiteral("1") : QStringLiteral("0");
    // Only two switches are wired to this handler, so any sender that is not switchOne sets
    // vibration.
    if (control == switchOne)
        voiceType = value;
    else
        shockType = value;
    // The switch already shows its new state, so show is not called here.
    settingNopticeMethod();
}

void NoticeSettingViewController::settingNopticeMethod() {
    // The record and the sent values are captured when the request is sent; the success handler
    // writes exactly these.
    const std::optional<QMap<QString, QString>> copy = SignInRecord::record();
    const Values sent{receiveType, voiceType, shockType};
    QMap<QString, QString> params;
    params.insert(QStringLiteral("token"), copy ? copy->value(QStringLiteral("Token")) : QString());
    params.insert(QStringLiteral("id"), copy ? copy->value(QStringLiteral("Id")) : QString());
    params.insert(QStringLiteral("receivemess"), sent.receive);
    params.insert(QStringLiteral("sound"), sent.voice);
    params.insert(QStringLiteral("vibrate"), sent.shock);

    // Unlike the other account requests, this style leaves its fourth field at the default instead
    // of passing true.
    AccountRequest::Style style{QStringLiteral("MessSetting.ashx"), QStringLiteral("设置中..."),
                                QStringLiteral("设置失败")};
    style.expiry = AccountRequest::Expiry::AfterMsg;
    auto self = std::static_pointer_cast<NoticeSettingViewController>(sharedFromThis());
    AccountRequest::post(
        params, style, self,
        [self, copy, sent](const QJsonValue&) {
            ProgressHUD::showSuccessWithStatus(QStringLiteral("设置成功"));
            // stored_ moves only on confirmation, so a later failure falls back to the last values
            // the server accepted.
            self->stored_ = sent;
            // With no record when the change was sent there is no member to write it for.
            if (!copy) return;
            QMap<QString, QString> record = *copy;
            record.insert(QStringLiteral("ReceiveMess"), sent.receive);
            record.insert(QStringLiteral("Sound"), sent.voice);
            record.insert(QStringLiteral("Vibrate"), sent.shock);
            SignInRecord::save(record);
        },
        {},
        // The controls show what is in force, not what failed to be saved.
        [self] { self->show(self->stored_); });
}
