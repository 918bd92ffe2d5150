/*
 * Runs the home tab: a waybill query field with a history list, a notice button, item and activity
 * buttons and a banner carousel. loadView builds the scene from its interface file and copies its
 * outlets; viewDidLoad then adds the scan and notice buttons, the history table inside a
 * background panel, and the carousel. Focusing the query field enters search mode: the field
 * widens, the scan button hides, the notice button becomes "取消" with tag kSearchTag, and the
 * history list opens. Ending the edit reverses every one of those steps. Queries and history rows
 * both lead to the detail screen through expressqueryOrder, which prepareForSegue hands over.
 */
#include "IndexViewController.h"

#include "TabBarController.h"

#include "AppDelegate.h"
#include "Bundle.h"
#include "ExpressDetailViewController.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "RootTabBarViewController.h"
#include "ScrollView.h"
#include "SearchTableViewCell.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "SubScrollView.h"
#include "TabBarController.h"
#include "SystemSound.h"
#include "UserDefaults.h"
#include "ui_IndexViewController.h"

#include <QRegularExpression>

REGISTER_VIEW_CONTROLLER(IndexViewController)

namespace {
// Shared by the history panel, its table, the table footer and the section header, so they read as
// one surface.
const QColor kPanelColor = rgb(250, 250, 250);
const QString kNewNotice = QStringLiteral("newNotice");
const QString kCancelTitle = QStringLiteral("取消");
// The notice button's tag tells its two roles apart: kNoticeTag opens notices and kSearchTag
// cancels search mode.
constexpr int kNoticeTag = 1;
constexpr int kSearchTag = 2;
// Search mode adds this to the search bar's width, and ending it takes the same amount back off.
constexpr double kSearchWidening = 50;
constexpr double kTabBarHeight = 49;
// The phone's named greys.
const QColor kDarkGray = rgb(85, 85, 85);
const QColor kLightGray = rgb(170, 170, 170);

// The record's flags are texts; like the phone's integer reading, leading digits count
// ("1", " 1", "1.0" are all 1) and anything else is 0.
int integerValue(const QString& text) {
    // Only a run of digits at the start counts, with an optional sign, so "+2x" gives 2 and "abc"
    // gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Moves a widget sideways and keeps its y, width and height.
void setX(QWidget* w, double x) {
    Rect f = ViewGeometry::frame(w);
    f.x = x;
    ViewGeometry::setFrame(w, f);
}

// Changes only the width; a negative amount narrows the widget.
void widen(QWidget* w, double by) {
    Rect f = ViewGeometry::frame(w);
    f.width += by;
    ViewGeometry::setFrame(w, f);
}
} // namespace

// The screen as a shared pointer, passed as the sender of every segue it performs.
std::shared_ptr<IndexViewController> IndexViewController::self() {
    return std::static_pointer_cast<IndexViewController>(sharedFromThis());
}

void IndexViewController::loadView() {
    auto* root = new View();
    Ui::IndexViewController ui;
    // The widgets belong to root; the local ui struct only holds pointers to them, which are
    // copied into the members below.
    ui.setupUi(root);
    root->setFrame(Rect{0, 0, Device::screenWidth(), Device::screenHeight()});
    root->setBackgroundColor(rgb(240, 242, 244));
    setView(root);

    searchView = ui.searchView;
    searchBackgroundImageView = ui.searchBackgroundImageView;
    searchTextFd = ui.searchTextFd;
    searchLogoImageView = ui.searchLogoImageView;
    queryBtn = ui.queryBtn;
    scrollview = ui.scrollview;
    footView = ui.footView;
    clearBtn = ui.clearBtn;
    itemButtons = {ui.itemBtn0, ui.itemBtn1, ui.itemBtn2, ui.itemBtn3, ui.itemBtn4, ui.itemBtn5};
    activityButtons = {ui.activeBtn1, ui.activeBtn2, ui.activeBtn3};

    // The scene's connections.
    searchTextFd->setDelegate(this);
    searchTextFd->setFont(Font::systemFontOfSize(15));
    // The query button sits inside the logo view, so the logo must take touches or the button
    // would get none.
    searchLogoImageView->setUserInteractionEnabled(true); // the query button lies on it
    queryBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressqueryBtn(s); });
    clearBtn->setTitleColor(Qt::gray);
    clearBtn->setTitleFont(Font::systemFontOfSize(15));
    clearBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { clearSearchHistoryBtn(s); });
    // Every item button goes through itemBtnAction, which chooses its segue by the button's tag.
    for (Button* b : itemButtons) b->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { itemBtnAction(s); });
    // The freight query hangs on item 3 in the scene itself; the screen's own action does nothing for it.
    itemButtons.at(3)->addTarget(ControlEvent::TouchUpInside,
                                 [this](Control*) { performSegueWithIdentifier("indexToFreight", self()); });
    for (Button* b : activityButtons)
        b->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressActiveNewsVCBtn(s); });
    ui.activeTitleLabel->setFont(Font::systemFontOfSize(14));
    footView->setBackgroundColor(kPanelColor);
    // Hidden until viewDidLoad makes it the history table's footer.
    footView->hide();

    // The page body reaches down to the tab bar on either screen height.
    Rect body = scrollview->frame();
    // For example, with a body starting at y 100 on a 568-high root, the height becomes 568 - 100
    // - 49 = 419.
    body.height = root->bounds().height - body.y - kTabBarHeight;
    scrollview->setFrame(body);
}

void IndexViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    NotificationCenter::defaultCenter().addObserver(this, "reloadNotice", [this](const std::any&) { reloadNotice(); });
    // Set before firstLoginMethod, because the guide takes its frame from mainframe.
    mainframe = Rect{0, 0, Device::screenWidth(), Device::screenHeight()};
    firstLoginMethod();

    AppDelegate* app = sharedAppDelegate();
    hideBackButtonAsStackRoot();
    setAutomaticallyAdjustsScrollViewInsets(false);

    Rect f = searchView->frame();
    searchView->setFrame(Rect{60, 20, f.width, f.height});
    // On a 480-high screen the body is shorter than its content, so the content is made 528 high
    // and the body scrolls.
    if (app && app->mainFrame.height == 480) scrollview->setContentSize(Size{app->mainFrame.width, 528});
    view()->addSubview(searchView);

    // Zero high until search mode opens it.
    searchTableView = new TableView(Rect{0, 0, 320, 0});
    searchTableView->setObjectName("searchTableView");
    searchTableView->setBackgroundColor(kPanelColor);
    searchTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    searchTableView->setDataSource(this);
    searchTableView->setDelegate(this);
    footView->show();
    searchTableView->setTableFooterView(footView);

    // Placed right under the search bar, with no height until search mode.
    backgroundView = new View(Rect{0, searchView->frame().maxY(), 320, 0});
    backgroundView->setObjectName("backgroundView");
    backgroundView->setBackgroundColor(kPanelColor);
    backgroundView->addSubview(searchTableView);
    view()->addSubview(backgroundView);

    queryArray.clear();

    scanBtn = new Button(Rect{0, 20, 56, 43});
    scanBtn->setObjectName("scanBtn");
    scanBtn->setImage("two-code-normal.png", ControlStateNormal);
    scanBtn->setImage("two-code-selected.png", ControlStateHighlighted);
    scanBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressScanAction(s); });
    view()->addSubview(scanBtn);

    noticeBtn = new Button(Rect{264, 20, 56, 43});
    noticeBtn->setObjectName("noticeBtn");
    noticeBtn->setTag(kNoticeTag);
    noticeBtn->setTitleColor(Qt::white);
    noticeBtn->setTitleColor(Qt::lightGray, ControlStateHighlighted);
    noticeBtn->setTitleFont(Font::systemFontOfSize(16));
    // Chooses the bell image from the stored new-notice flag.
    setNoticeImagesByDefaults();
    noticeBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressNoticeAction(s); });
    view()->addSubview(noticeBtn);

    carousel = new SubScrollView(Rect{0, 0, 320, 100},
                                 {"scroll-imageOne.jpg", "scroll-imagetwo.jpg", "scroll-imagethree.jpg",
                                  "scroll-imagefour.jpg", "scroll-imagefive.jpg"},
                                 100, 80, kLightGray);
    carousel->setObjectName("carousel");
    scrollview->addSubview(carousel);
}

void IndexViewController::setNoticeImagesByDefaults() {
    if (UserDefaults::standard().boolForKey(kNewNotice)) {
        noticeBtn->setImage("unKnown-notice.png", ControlStateNormal);
        noticeBtn->setImage("unKnown-notice.png", ControlStateHighlighted);
    } else {
        noticeBtn->setImage("notice-normal.png", ControlStateNormal);
        noticeBtn->setImage("notice-selected.png", ControlStateHighlighted);
    }
}

// ---- search mode ----

void IndexViewController::textFieldDidBeginEditing(TextField*) {
    queryArray.clear();
    // Reloaded from the query database each time editing begins; with no app or no database the
    // list stays empty.
    if (AppDelegate* app = sharedAppDelegate(); app && app->queryDb) queryArray = app->queryDb->selectCodeHistoryFromTable();
    searchTableView->reloadData();

    Rect f = searchView->frame();
    // x moves from 60 to 10 while the width grows by 50, so the right edge stays where it was and
    // the bar grows to the left.
    searchView->setFrame(Rect{10, f.y, f.width + kSearchWidening, f.height});
    widen(searchBackgroundImageView, kSearchWidening);
    widen(searchTextFd, kSearchWidening);
    // Keeps the logo, and the query button on it, right after the widened field.
    setX(searchLogoImageView, searchTextFd->frame().maxX());
    scanBtn->setHidden(true);
    noticeBtn->setImage(QString(), ControlStateNormal);
    noticeBtn->setImage(QString(), ControlStateHighlighted);
    noticeBtn->setTitle(kCancelTitle, ControlStateNormal);
    // With this tag, the next press of the button cancels the search instead of opening notices.
    noticeBtn->setTag(kSearchTag);
    // No keyboard takes the bottom of this screen, so the list runs down to the tab bar
    // instead of stopping where the phone's keyboard would begin.
    searchTableView->setFrame(
        Rect{0, 0, 320, mainframe.height - TabBarController::kTabBarHeight - searchView->frame().maxY()});
    // For example, with the search bar at y 20 and 44 high, the panel starts at y 64, and the
    // table inside it runs from there down to the tab bar.
    backgroundView->setFrame(Rect{0, searchView->frame().maxY(), 320, mainframe.height - searchView->frame().y});
}

// Reverses each step of textFieldDidBeginEditing, so the two must keep changing the same frames by
// the same amounts.
void IndexViewController::textFieldDidEndEditing(TextField*) {
    Rect f = searchView->frame();
    searchView->setFrame(Rect{60, f.y, f.width - kSearchWidening, f.height});
    widen(searchBackgroundImageView, -kSearchWidening);
    widen(searchTextFd, -kSearchWidening);
    setX(searchLogoImageView, searchTextFd->frame().maxX());
    scanBtn->setHidden(false);
    // The bell comes back from the stored flag, so a notice that arrived during the search shows
    // here.
    setNoticeImagesByDefaults();
    noticeBtn->setTitle(QString(), ControlStateNormal);
    noticeBtn->setTag(kNoticeTag);
    // Closing the table and its panel hides the history list again.
    searchTableView->setFrame(Rect{0, 0, 320, 0});
    backgroundView->setFrame(Rect{0, searchView->frame().maxY(), 320, 0});
}

void IndexViewController::keyboardHide(Control*) {
    // The text is cleared before editing ends, so the next search starts with an empty field.
    searchTextFd->setText(QString());
    searchTextFd->resignFirstResponder();
}

// ---- history table ----

int IndexViewController::numberOfRowsInSection(TableView*, int) { return int(queryArray.size()); }

// A fresh header is built on every call; its 40 points match heightForHeaderInSection, and the
// 1-point line at y 39 runs along its bottom edge.
QWidget* IndexViewController::viewForHeaderInSection(TableView*, int) {
    auto* header = new View(Rect{0, 0, 320, 40});
    header->setBackgroundColor(kPanelColor);
    auto* lineView = new View(Rect{0, 39, 320, 1});
    lineView->setBackgroundColor(rgb(231, 232, 233));
    header->addSubview(lineView);
    auto* label = new Label(Rect{20, 10, 100, 20});
    label->setText(QStringLiteral("查件历史"));
    label->setTextColor(kDarkGray);
    label->setFont(Font::systemFontOfSize(15));
    header->addSubview(label);
    return header;
}

TableViewCell* IndexViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    static const QString identifier = QStringLiteral("SearchTableViewCell");
    // Rows are reused where the table has one to give; otherwise a cell is loaded from its
    // interface file, and a plain cell stands in if that fails too.
    auto* cell = qobject_cast<SearchTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<SearchTableViewCell>(identifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, identifier);
    const QMap<QString, QString>& row = queryArray.at(indexPath.row);
    cell->orderLabel->setText(row.value("code"));
    // mid(5) drops the year and its dash from the "yyyy-MM-dd HH:mm" time that pressqueryBtn
    // stores, leaving "MM-dd HH:mm".
    cell->timeLabel->setText(row.value("searchTime").mid(5));
    return cell;
}

void IndexViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A row outside queryArray only gets deselected.
    if (indexPath.row < 0 || indexPath.row >= queryArray.size()) return;
    expressqueryOrder = queryArray.at(indexPath.row).value("code");
    performSegueWithIdentifier("indexToDetail", self());
    // Runs after the segue, which by then has read expressqueryOrder, so clearing the field loses
    // nothing.
    keyboardHide(nullptr);
}

// ---- query and history ----

void IndexViewController::pressqueryBtn(Control*) {
    const QString text = searchTextFd->text();
    // Fewer than six characters is refused, so "12345" shows the error and goes nowhere.
    if (text.size() < 6) {
        ProgressHUD::showShortError(QStringLiteral("请输入运单号"));
        return;
    }
    const QString time = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The history is written before navigating, so the number appears in the list on the next
    // search.
    if (AppDelegate* app = sharedAppDelegate(); app && app->queryDb) app->queryDb->insertIntoCodeHistoryTable(text, time);
    expressqueryOrder = text;
    performSegueWithIdentifier("indexToDetail", self());
    keyboardHide(nullptr);
}

void IndexViewController::clearSearchHistoryBtn(Control*) {
    AppDelegate* app = sharedAppDelegate();
    queryArray.clear();
    if (app && app->queryDb) {
        app->queryDb->deleteCodeHistoryTable();
        // The list is read back after the delete, so the table shows whatever rows the database
        // still holds.
        queryArray = app->queryDb->selectCodeHistoryFromTable();
    }
    searchTableView->reloadData();
}

// ---- notices ----

void IndexViewController::reloadNotice() {
    // While the button reads "取消" in search mode, its image and the alert sounds are left alone;
    // the flag below still records the notice.
    if (noticeBtn && noticeBtn->currentTitle() != kCancelTitle) {
        noticeBtn->setImage("unKnown-notice.png", ControlStateNormal);
        noticeBtn->setImage("unKnown-notice.png", ControlStateHighlighted);
        const std::optional<QString> vibrate = SignInRecord::value("Vibrate");
        // Vibration and sound are each played only when the sign-in record's flag reads as exactly
        // 1.
        if (vibrate && integerValue(*vibrate) == 1) SystemSound::playSystemSound(SystemSound::kVibrate);
        const std::optional<QString> sound = SignInRecord::value("Sound");
        if (sound && integerValue(*sound) == 1) systemPlayMusic(QStringLiteral("颤音"), QStringLiteral("mp3"));
    }
    // Set in every case, including when the button no longer exists, so the bell shows unread
    // whenever it is drawn again.
    UserDefaults::standard().setBool(true, kNewNotice);
}

void IndexViewController::systemPlayMusic(const QString& name, const QString& type) {
    SystemSound::playFile(Bundle::pathForResource(name, type));
}

void IndexViewController::pressNoticeAction(Control* sender) {
    // In search mode the button is "取消": giving up focus ends editing, which leaves search mode.
    if (sender->tag() != kNoticeTag) {
        searchTextFd->resignFirstResponder();
        return;
    }
    if (!SignInRecord::isLogin()) {
        if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv) presentViewController(app->loginNv, true);
        return;
    }
    // Opening the notices clears the unread flag and restores the plain bell.
    UserDefaults::standard().setBool(false, kNewNotice);
    noticeBtn->setImage("notice-normal.png", ControlStateNormal);
    noticeBtn->setImage("notice-selected.png", ControlStateHighlighted);
    performSegueWithIdentifier("notice", self());
}

// ---- item and activity buttons ----

void IndexViewController::itemBtnAction(Control* sender) {
    const int tag = sender->tag();
    // Items 0 and 1 need a signed-in user; the login screen is shown instead when the app has one.
    if (!SignInRecord::isLogin() && (tag == 0 || tag == 1)) {
        if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv) presentViewController(app->loginNv, true);
        return;
    }
    static const QMap<int, QString> segues = {{0, "IndexToSearch"}, {1, "IndexToOnline"}, {2, "indexToService"},
                                              {4, "toolVC"},        {5, "extraService"}};
    // A tag missing from the map, such as 3, does nothing here.
    if (segues.contains(tag)) performSegueWithIdentifier(segues.value(tag), self());
}

void IndexViewController::pressActiveNewsVCBtn(Control* sender) {
    // For example, a button with tag 2 sends the type "2".
    whitchType = QString::number(qint64(sender->tag()));
    performSegueWithIdentifier("indexToActive", self());
}

void IndexViewController::prepareForSegue(StoryboardSegue& segue, const std::any&) {
    if (segue.identifier == "indexToActive") {
        // The activity page takes its type as the property "type" before it loads.
        if (segue.destination) segue.destination->setProperty("type", whitchType);
    } else if (segue.identifier == "indexToDetail") {
        // A destination of any other class is left alone.
        if (auto detail = std::dynamic_pointer_cast<ExpressDetailViewController>(segue.destination))
            detail->setExpressOrder(expressqueryOrder);
    }
}
