/*
 * Builds a complaint-and-suggestion form inside a scroll view and loads the complaint types from
 * the service as a three-column grid of buttons. It then posts the chosen type with the waybill
 * number and the text. The grid sits in upView, and each rebuild calls reSetSize to move belowView
 * under it and resize the scroll content. index holds the choice: it is set to 0 on load, changed
 * by the type buttons and read when sending. Both requests go through post, which hands an
 * accepted answer to a callback; otherwise post passes the answer to sign-in handling and shows an
 * error.
 */
#include "SuggestViewController.h"

#include "AppDelegate.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Image.h"
#include "Label.h"
#include "Log.h"
#include "LogFormat.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "ScrollView.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(SuggestViewController)

namespace {
constexpr double kBarBottom = 65;
const QColor kPageColor = rgb(240, 242, 244);
const QColor kCaptionColor = rgb(102, 102, 102);
const QColor kAccent = rgb(0, 122, 140);
const QString kSelected = QStringLiteral("btn-select.png");
const QString kUnselected = QStringLiteral("btn-unselect.png");

// Moves a widget vertically while keeping its x, width and height.
void setY(QWidget* w, double y) {
    Rect f = ViewGeometry::frame(w);
    f.y = y;
    ViewGeometry::setFrame(w, f);
}

Label* caption(View* parent, const Rect& frame, const QString& text) {
    auto* label = new Label(frame);
    label->setFont(Font::systemFontOfSize(14));
    label->setTextColor(kCaptionColor);
    label->setText(text);
    parent->addSubview(label);
    return label;
}

// A chosen button gets white text on the selected image, and the others get red text on the
// unselected image.
void markChosen(Button* button, bool chosen) {
    button->setTitleColor(chosen ? QColor(Qt::white) : QColor(Qt::red), ControlStateNormal);
    button->setBackgroundImage(chosen ? kSelected : kUnselected, ControlStateNormal);
}
} // namespace

void SuggestViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    buildScene();
    titleLabel->setText(QStringLiteral("投诉与建议"));
    // index starts at the first type, matching the button that the grid build marks as chosen.
    index = 0;
    suggestTypeArray.clear();
    setAutomaticallyAdjustsScrollViewInsets(false);

    AppDelegate* app = sharedAppDelegate();
    const double screenHeight = app ? app->mainFrame.height : Device::screenHeight();
    // On the 480-point screen the content height is forced to 588 here; reSetSize replaces it once
    // the type list arrives.
    if (isSmallScreen()) scrollview->setContentSize(Size{scrollview->frame().width, 588});
    Rect f = scrollview->frame();
    // The scroll view then reaches the screen's bottom: on a 480-point screen, 480 − 65 = 415.
    f.height = screenHeight - f.y;
    scrollview->setFrame(f);

    addTapGestureRecognizer(view(), [this](TapGestureRecognizer*) { keyboardHide(); });
    // The type request starts as soon as the scene is built; until it is answered the grid is
    // empty and sending is refused.
    getSuggestOrComplainMethod();
}

void SuggestViewController::buildScene() {
    View* root = view();
    root->setBackgroundColor(kPageColor);

    scrollview = new ScrollView(Rect{0, kBarBottom, 320, 415});
    scrollview->setObjectName("scrollview");
    scrollview->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scrollview);

    upView = new View(Rect{0, 0, 320, 53});
    upView->setObjectName("upView");
    caption(upView, Rect{20, 16, 280, 24}, QStringLiteral("请选择类型"));
    scrollview->addSubview(upView);

    belowView = new View(Rect{0, 63, 320, 330});
    belowView->setObjectName("belowView");
    caption(belowView, Rect{20, 0, 280, 24}, QStringLiteral("运单号（选填）"));
    suggestTextFDId = new TextField(Rect{20, 28, 280, 40});
    suggestTextFDId->setObjectName("suggestTextFDId");
    suggestTextFDId->setBackgroundColor(Qt::white);
    suggestTextFDId->setBorderStyle(TextBorderStyle::RoundedRect);
    suggestTextFDId->setPlaceholder(QStringLiteral("与投诉有关的运单号"));
    suggestTextFDId->setFont(Font::systemFontOfSize(15));
    suggestTextFDId->setDelegate(this);
    belowView->addSubview(suggestTextFDId);
    caption(belowView, Rect{20, 80, 280, 24}, QStringLiteral("投诉或建议内容"));
    contentTextView = new TextView(Rect{20, 108, 280, 150});
    contentTextView->setObjectName("contentTextView");
    contentTextView->setBackgroundColor(Qt::white);
    contentTextView->setPlaceholder(QStringLiteral("请写下您遇到的问题，或对我们的建议"));
    contentTextView->setFont(Font::systemFontOfSize(15));
    contentTextView->setDelegate(this);
    belowView->addSubview(contentTextView);
    sendBtn = new Button(Rect{20, 278, 280, 44});
    sendBtn->setObjectName("sendBtn");
    sendBtn->setBackgroundColor(kAccent);
    sendBtn->setTitle(QStringLiteral("发送"));
    sendBtn->setTitleColor(Qt::white);
    sendBtn->setTitleColor(rgb(170, 170, 170), ControlStateHighlighted);
    sendBtn->setTitleFont(Font::systemFontOfSize(17));
    sendBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressSendSuggestOrContentBtn(s); });
    belowView->addSubview(sendBtn);
    scrollview->addSubview(belowView);
    // The first content height is 63 + 330 = 393, before any types are shown.
    scrollview->setContentSize(Size{320, belowView->frame().y + belowView->frame().height});
}

bool SuggestViewController::isSmallScreen() const {
    AppDelegate* app = sharedAppDelegate();
    // Uses the device height when there is no app delegate, the same fallback as viewDidLoad; only
    // exactly 480 counts as small.
    return (app ? app->mainFrame.height : Device::screenHeight()) == 480;
}

void SuggestViewController::viewDidDisappear(bool animated) {
    BaseNavBarViewController::viewDidDisappear(animated);
    keyboardHide();
}

void SuggestViewController::keyboardHide() {
    if (suggestTextFDId) suggestTextFDId->resignFirstResponder();
    if (contentTextView) contentTextView->resignFirstResponder();
}

// ---- requests ----

void SuggestViewController::post(const QMap<QString, QString>& params, const QString& operation,
                                 const QString& failureText,
                                 std::function<void(SuggestViewController*, const QJsonValue&)> accepted) {
    // self keeps the controller alive until either callback runs.
    auto self = std::static_pointer_cast<SuggestViewController>(sharedFromThis());
    DBMessage::shareInstance()->callInterfaceByType(
        params, operation,
        [self, accepted = std::move(accepted)](const QJsonValue& answer) {
            // The message of every answer is logged, whether it was accepted or not.
            Log::info(Envelope::msg(answer));
            if (Envelope::isSuccess(answer)) {
                accepted(self.get(), answer);
                return;
            }
            // Every refused answer goes to reLoginMethod with this screen, and its message is then
            // shown as an error.
            SignInRecord::reLoginMethod(self.get(), answer);
            ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
        },
        [failureText](const HttpError& error) {
            // A transport failure shows the caller's fixed text; the error's description goes only
            // to the log.
            Log::info(LogFormat::describe(error));
            ProgressHUD::showErrorWithStatus(failureText);
        });
}

void SuggestViewController::getSuggestOrComplainMethod() {
    ProgressHUD::showWithStatus(QStringLiteral("加载中..."));
    post({}, QStringLiteral("Complain/TypeList.ashx"), QStringLiteral("加载失败"),
         [](SuggestViewController* screen, const QJsonValue& answer) {
             // Types are appended, not replaced; viewDidLoad clears the list first, so a single
             // load starts from empty.
             ProgressHUD::dismiss();
             // Only records can be types: a null or a bare value in the list has no name to
             // show and no id to send.
             for (const QJsonValue& item : Envelope::listArray(answer))
                 if (item.isObject()) screen->suggestTypeArray.append(item.toObject());
             // The grid is rebuilt even for an empty list, which shrinks upView to its 53-point
             // header.
             screen->reSizeTheImageViewFrame(screen->suggestTypeArray);
         });
}

void SuggestViewController::pressSendSuggestOrContentBtn(Control*) { addSuggestOrComplainMethod(); }

void SuggestViewController::addSuggestOrComplainMethod() {
    if (!SignInRecord::isLogin()) {
        // When the member is not signed in, the login stack is presented and nothing is sent; with
        // no login stack the tap does nothing.
        if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv) presentViewController(app->loginNv, true);
        return;
    }
    // Only empty content is refused.
    if (contentTextView->text().isEmpty()) {
        ProgressHUD::showShortError(QStringLiteral("请输入投诉或建议的内容"));
        return;
    }
    // Without the type list (its request was refused or failed) there is no type to send.
    if (index < 0 || index >= suggestTypeArray.size()) {
        ProgressHUD::showShortError(QStringLiteral("没有可选的类型，请返回后重新进入"));
        return;
    }
    ProgressHUD::showWithStatus(QStringLiteral("发送中..."));
    const std::optional<QMap<QString, QString>> record = SignInRecord::record();
    QMap<QString, QString> params;
    // A missing sign-in record sends an empty token and id rather than stopping.
    params.insert(QStringLiteral("token"), record ? record->value(QStringLiteral("Token")) : QString());
    params.insert(QStringLiteral("mid"), record ? record->value(QStringLiteral("Id")) : QString());
    // tid is the id field of the type record at the chosen index.
    params.insert(QStringLiteral("tid"), Envelope::text(suggestTypeArray.at(index), QStringLiteral("id")));
    params.insert(QStringLiteral("no"), suggestTextFDId->text());
    params.insert(QStringLiteral("content"), contentTextView->text());
    post(params, QStringLiteral("Complain/Add.ashx"), QStringLiteral("发送失败"),
         [](SuggestViewController* screen, const QJsonValue&) {
             ProgressHUD::showSuccessWithStatus(QStringLiteral("发送成功"));
             // Pops only while this screen is still on top, so a late answer does not pop whatever
             // screen replaced it.
             if (NavigationController* nav = screen->navigationController())
                 if (nav->topViewController() == screen) nav->popViewControllerAnimated(true);
         });
}

// ---- the type grid ----

QList<Button*> SuggestViewController::typeButtons() const {
    QList<Button*> out;
    // Before buildScene there is no upView and so no buttons.
    if (!upView) return out;
    // Only Button children count, so the caption label in upView survives a rebuild.
    for (QWidget* w : upView->subviews())
        if (auto* b = qobject_cast<Button*>(w)) out.append(b);
    return out;
}

void SuggestViewController::reSizeTheImageViewFrame(const QList<QJsonObject>& types) {
    for (Button* b : typeButtons()) {
        // Old buttons are taken off upView at once and deleted later by the event loop, so the new
        // grid never shows beside them.
        b->removeFromSuperview();
        b->deleteLater();
    }
    const int count = int(types.size());
    // (count + 2) / 3 rounds up: 7 types give 3 rows, so upView becomes 53 + 58 × 3 = 227 points
    // tall.
    const int rows = (count + 2) / 3;
    upView->setFrame(Rect{0, upView->frame().y, 320, 53.0 + 58.0 * rows});
    for (int i = 0; i < count; ++i) {
        // Column i % 3 lands at x 30, 125 or 220, and row i / 3 at y 54, 112, 170 and on; type 4,
        // for example, sits at (125, 112).
        auto* button = new Button(Rect{30.0 + 95 * (i % 3), 54.0 + 58 * (i / 3), 70, 37});
        button->setObjectName(QStringLiteral("type-%1").arg(i));
        // The tag is the type's position in the list, which pressChooseSuggestTypeBtn takes as
        // index.
        button->setTag(i);
        button->setTitle(Envelope::text(types.at(i), QStringLiteral("name")), ControlStateNormal);
        button->setTitleFont(Font::systemFontOfSize(14));
        // The first button is shown as chosen, matching the index 0 set in viewDidLoad.
        markChosen(button, i == 0);
        button->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressChooseSuggestTypeBtn(s); });
        upView->addSubview(button);
    }
    reSetSize();
}

void SuggestViewController::reSetSize() {
    const Rect up = upView->frame();
    // belowView sits 10 points under the grid: with upView at 0 and 227 tall, it moves to 237 and
    // the content becomes 237 + 330 = 567 tall.
    setY(belowView, up.y + up.height + 10);
    const Rect below = belowView->frame();
    scrollview->setContentSize(Size{scrollview->frame().width, below.y + below.height});
}

void SuggestViewController::pressChooseSuggestTypeBtn(Control* sender) {
    // The sender's tag becomes the position in suggestTypeArray that is sent.
    index = sender->tag();
    for (Button* b : typeButtons()) markChosen(b, b == sender);
}

// ---- the keyboard ----

void SuggestViewController::scrollFormTo(double smallScreenY, double otherY) {
    // The offset is picked by screen size and the scroll is animated.
    scrollview->setContentOffset(Point{0, isSmallScreen() ? smallScreenY : otherY}, true);
}

// Editing the waybill field scrolls to 110 on the small screen and to 20 elsewhere, and ending
// that edit returns to the top.
void SuggestViewController::textFieldDidBeginEditing(TextField*) { scrollFormTo(110, 20); }
void SuggestViewController::textFieldDidEndEditing(TextField*) { scrollFormTo(0, 0); }
// Editing the content scrolls to 270 on the small screen and to 180 elsewhere.
void SuggestViewController::textViewDidBeginEditing(TextView*) { scrollFormTo(270, 180); }
// Ending a content edit leaves the small screen at 100 rather than at the top.
void SuggestViewController::textViewDidEndEditing(TextView*) { scrollFormTo(100, 0); }
