/*
 * Builds the member's page in code. It has a settings button, a header band that opens the
 * personal information, a five-row table and a footer holding the logout button. Rows are matched
 * by position, so titleArray, kIcons and the switch in didSelectRowAtIndexPath must keep the same
 * order. Each time the page appears, it unhides the tab bar and, when a member is signed in,
 * refreshes the number and nickname from the sign-in record. Logout sends the stored id and token
 * to Logout.ashx. On success it clears the record, presents the login stack and returns to the
 * first tab.
 */
#include "MyExpressViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "AppDelegate.h"
#include "Envelope.h"
#include "Image.h"
#include "ImageView.h"
#include "Log.h"
#include "MyExpressTableViewCell.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "RootTabBarViewController.h"
#include "SignInRecord.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(MyExpressViewController)

namespace {
// The entries' icons, in row order.
const char* const kIcons[] = {"member-address.png", "member-notice.png", "member-about.png",
                              "member-version.png", "member-guide.png"};
// This row starts the version check instead of a segue. It must match the position of "检查版本更新" in
// titleArray and of its icon in kIcons.
constexpr int kVersionRow = 3;
} // namespace

// The version check receives its key here and is attached to this controller in viewDidLoad.
MyExpressViewController::MyExpressViewController() : versionCheck(QStringLiteral("store_id_member")) {}

void MyExpressViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    hideBackButtonAsStackRoot();
    titleLabel->setText(QStringLiteral("我的汐垣"));
    versionCheck.attach(this);
    view()->setBackgroundColor(AccountForm::pageColor());

    settingBtn = new Button(Rect{264, 20, 56, 44});
    settingBtn->setObjectName("settingBtn");
    settingBtn->setImage("member-setting.png", ControlStateNormal);
    settingBtn->addTarget(ControlEvent::TouchUpInside,
                          [this](Control*) { performSegueWithIdentifier(QStringLiteral("setting")); });
    view()->addSubview(settingBtn);

    buildHeader();

    // The table starts below the 65-point bar, the 90-point header and a 10-point gap, at y 165.
    // On a 568-point screen it is 568 - 165 - 46 = 357 points high.
    const double top = 65 + kHeaderHeight + 10;
    // 568 is used as the screen height when there is no app delegate.
    const double screenHeight = sharedAppDelegate() ? sharedAppDelegate()->mainFrame.height : 568;
    myExpressTableView = new TableView(Rect{0, top, 320, screenHeight - top - kBottomInset});
    myExpressTableView->setObjectName("myExpressTableView");
    myExpressTableView->setBackgroundColor(AccountForm::pageColor());
    // The built-in separators are turned off because each cell draws its own line.
    myExpressTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    view()->addSubview(myExpressTableView);
    setAutomaticallyAdjustsScrollViewInsets(false);

    buildFooter();
    // As the table's footer, the logout button follows the last row and scrolls with the list.
    myExpressTableView->setTableFooterView(footView);

    // The titles are filled in before the table gets its data source, so its first row count
    // already sees all five.
    titleArray = {QStringLiteral("常用地址"), QStringLiteral("消息设置"), QStringLiteral("关于汐垣"),
                  QStringLiteral("检查版本更新"), QStringLiteral("引导页")};
    myExpressTableView->setDataSource(this);
    myExpressTableView->setDelegate(this);
}

void MyExpressViewController::buildHeader() {
    // The member's number and nickname; the whole band opens the personal information.
    personalInfoBtn = new Button(Rect{0, 65, 320, kHeaderHeight});
    personalInfoBtn->setObjectName("personalInfoBtn");
    personalInfoBtn->setBackgroundColor(Qt::white);
    personalInfoBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) {
        performSegueWithIdentifier(QStringLiteral("personalInfo"));
    });
    view()->addSubview(personalInfoBtn);

    auto* avatar = new ImageView(Rect{15, 15, 60, 60}, "member-avatar.png");
    avatar->setObjectName("avatarImageView");
    // The header's subviews take no touches, so a tap on any of them reaches personalInfoBtn.
    avatar->setUserInteractionEnabled(false);
    personalInfoBtn->addSubview(avatar);

    phoneLabel = new Label(Rect{90, 20, 200, 26});
    phoneLabel->setObjectName("phoneLabel");
    phoneLabel->setFont(Font::boldSystemFontOfSize(18));
    phoneLabel->setTextColor(rgb(51, 51, 51));
    phoneLabel->setUserInteractionEnabled(false);
    personalInfoBtn->addSubview(phoneLabel);

    nameLabel = new Label(Rect{90, 48, 200, 22});
    nameLabel->setObjectName("nameLabel");
    nameLabel->setFont(Font::systemFontOfSize(14));
    nameLabel->setTextColor(rgb(128, 128, 128));
    nameLabel->setUserInteractionEnabled(false);
    personalInfoBtn->addSubview(nameLabel);

    // The 15-point-high arrow is centred in the 90-point band: 37.5 + 7.5 = 45.
    auto* arrow = new ImageView(Rect{298, 37.5, 9, 15}, "member-arrow.png");
    arrow->setUserInteractionEnabled(false);
    personalInfoBtn->addSubview(arrow);
}

void MyExpressViewController::buildFooter() {
    footView = new View(Rect{0, 0, 320, 84});
    footView->setObjectName("footView");
    footView->setBackgroundColor(AccountForm::pageColor());
    logoutBtn =
        AccountForm::actionButton(footView, "logoutBtn", Rect{20, 24, 280, 44}, QStringLiteral("退出登录"),
                                  [this](Control* sender) { pressLogoutActionBtn(sender); });
    logoutBtn->setBackgroundColor(rgb(215, 72, 60));
}

void MyExpressViewController::viewWillAppear(bool animated) {
    BaseNavBarViewController::viewWillAppear(animated);
    // The tab bar is unhidden every time this page appears.
    if (AppDelegate* app = sharedAppDelegate(); app && app->tabBarVC)
        app->tabBarVC->tabBar()->setHidden(false);
    if (!SignInRecord::isLogin()) return; // the labels keep what they showed
    phoneLabel->setText(SignInRecord::value(QStringLiteral("Mobile")).value_or(QString()));
    const QString nickName = SignInRecord::value(QStringLiteral("NickName")).value_or(QString());
    // An empty or missing nickname shows the "未添加昵称" prompt instead.
    nameLabel->setText(nickName.isEmpty() ? QStringLiteral("未添加昵称") : nickName);
}

// Cells are reused by identifier; a new one is made only when none is free to dequeue.
TableViewCell* MyExpressViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell = static_cast<MyExpressTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QStringLiteral("MyExpressTableViewCell")));
    if (!cell) cell = new MyExpressTableViewCell();
    const int row = indexPath.row;
    // For a row out of range, QStringList::value gives an empty string and the bounds test gives
    // an empty icon name, so extra rows show blank.
    cell->nameLabel->setText(titleArray.value(row));
    cell->logoImageView->setImage(row >= 0 && row < int(std::size(kIcons)) ? kIcons[row] : "");
    // The last row's line closes the list across the full width.
    const bool last = row == titleArray.size() - 1;
    // The frame is set on every call, so a reused cell that was last before does not keep the
    // full-width line. With five titles, only row 4 gets it.
    cell->seperateLineView->setFrame(last ? Rect{0, 49, 320, 1} : MyExpressTableViewCell::kLineFrame);
    return cell;
}

void MyExpressViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The cases follow titleArray's order; rows past 4 do nothing.
    switch (indexPath.row) {
    case 0:
        performSegueWithIdentifier(QStringLiteral("commonAddress"));
        break;
    case 1:
        performSegueWithIdentifier(QStringLiteral("noticeSetting"));
        break;
    case 2:
        performSegueWithIdentifier(QStringLiteral("abouttorvask"));
        break;
    case kVersionRow:
        sendCheck();
        break;
    case 4:
        performSegueWithIdentifier(QStringLiteral("guideVC"));
        break;
    default:
        break;
    }
}

void MyExpressViewController::pressLogoutActionBtn(Control*) {
    logoutMethod();
}

void MyExpressViewController::logoutMethod() {
    QMap<QString, QString> params;
    // The stored id and token are sent as empty strings if the record lacks them.
    params.insert(QStringLiteral("id"), SignInRecord::value(QStringLiteral("Id")).value_or(QString()));
    params.insert(QStringLiteral("token"), SignInRecord::value(QStringLiteral("Token")).value_or(QString()));
    AccountRequest::Style style{QStringLiteral("Logout.ashx"), QStringLiteral("退出中..."),
                                QStringLiteral("退出失败"), true};
    style.expiry = AccountRequest::Expiry::BeforeMsg;
    auto self = std::static_pointer_cast<MyExpressViewController>(sharedFromThis());
    AccountRequest::post(params, style, self,
                         [self](const QJsonValue& answer) { self->logoutSucceeded(answer); });
}

void MyExpressViewController::logoutSucceeded(const QJsonValue& answer) {
    ProgressHUD::showSuccessWithStatus(Envelope::msg(answer));
    // The record is removed first. Then the login stack is presented over this page, this stack
    // pops to its root, and the first tab is selected (both the item and the index).
    SignInRecord::remove();
    AppDelegate* app = sharedAppDelegate();
    if (app && app->loginNv) presentViewController(app->loginNv, true);
    if (NavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    if (app && app->tabBarVC) {
        app->tabBarVC->setSelectedTabarItem(0);
        app->tabBarVC->setSelectedIndex(0);
    }
}
