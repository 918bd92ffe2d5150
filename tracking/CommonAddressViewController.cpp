/*
 * Shows the member's address book as a table with one section per entry. The list loads through
 * AddressBookRequest and reloads whenever the editor posts refreshNotification. Swiping a row
 * uncovers edit and delete, and the tap recognizer closes an uncovered row before any other touch
 * acts. Add and edit both go through the "addAddress" segue, with isEdit and tempModel carrying
 * what prepareForSegue hands the editor. When the screen was opened to choose a sender or
 * receiver, choosing an entry posts it and pops the screen.
 */
#include "CommonAddressViewController.h"

#include "AddAddressViewController.h"
#include "AddressBookRequest.h"
#include "AppDelegate.h"
#include "Dispatch.h"
#include "DravUtilityButtons.h"
#include "Envelope.h"
#include "Log.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(CommonAddressViewController)

namespace {
const QString cellIdentifier = QStringLiteral("Cell");
const QColor pageColour(250, 250, 250);
constexpr double tableY = 65;
constexpr double rowHeight = 100;
// Each entry is its own section, so a 20-tall page-coloured header separates consecutive 100-tall
// rows.
constexpr double sectionGap = 20;
} // namespace

CommonAddressViewController::CommonAddressViewController() {
    // The list runs to the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

void CommonAddressViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("常用地址"));
    NotificationCenter::defaultCenter().addObserver(this, refreshNotification,
                                                    [this](const std::any&) { refreshAddressList(); });

    setAutomaticallyAdjustsScrollViewInsets(false);
    // The table starts at y 65, under the drawn bar, and runs to the frame's foot: 568 - 65 = 503
    // on a 568-tall frame.
    const double height = sharedAppDelegate()->mainFrame.height - tableY;
    commonADTableView = new TableView(Rect{0, tableY, 320, height});
    commonADTableView->setObjectName(QStringLiteral("commonADTableView"));
    commonADTableView->setRowHeight(rowHeight);
    commonADTableView->setSectionHeaderHeight(sectionGap);
    commonADTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    commonADTableView->setBackgroundColor(pageColour);
    commonADTableView->setDataSource(this);
    commonADTableView->setDelegate(this);
    view()->addSubview(commonADTableView);

    view()->setUserInteractionEnabled(true);
    commonAddressArray.clear();

    // The add button spans y 22 to 61, above the table's top at 65.
    addBtn = new Button(Rect{262, 22, 58, 39});
    addBtn->setObjectName(QStringLiteral("addBtn"));
    addBtn->setImage(QStringLiteral("add-address-normal.png"), ControlStateNormal);
    addBtn->setImage(QStringLiteral("add-address-selected.png"), ControlStateHighlighted);
    addBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { pressAddAction(sender); });
    view()->addSubview(addBtn);

    view()->setBackgroundColor(pageColour);

    // Closes an uncovered row as any touch begins; it never acts on the tap itself.
    addTapGestureRecognizer(view())->setDelegate(this);

    // svtitle is the status the next list request shows: "加载中..." on the first load and "刷新中..."
    // on a refresh.
    svtitle = QStringLiteral("加载中...");
    getAddressListMethod();
}

void CommonAddressViewController::refreshAddressList() {
    svtitle = QStringLiteral("刷新中...");
    getAddressListMethod();
}

void CommonAddressViewController::getAddressListMethod() {
    // Both blocks capture the shared pointer, which keeps the screen alive until the answer
    // arrives. A refusal or failure reloads the table with the list it already had.
    auto self = std::static_pointer_cast<CommonAddressViewController>(sharedFromThis());
    AddressBookRequest::post(
        self, {}, {QStringLiteral("MA/List.ashx"), svtitle, QStringLiteral("加载失败")},
        [self](const QJsonValue& answer) { self->showList(answer); },
        [self] {
            if (self->commonADTableView) self->commonADTableView->reloadData();
        });
}

void CommonAddressViewController::showList(const QJsonValue& answer) {
    ProgressHUD::dismiss();
    commonAddressArray = AddressModel::listFromJson(Envelope::list(answer));
    // An empty answer also empties the table.
    if (commonAddressArray.isEmpty()) ProgressHUD::showShortError(QStringLiteral("暂无常用地址信息"));
    if (commonADTableView) commonADTableView->reloadData();
}

// Parts missing from the entry count as empty, and only an empty county is dropped. Province P,
// city C, no county and address A give "P/C/A"; a missing province gives "/C/A".
QString CommonAddressViewController::addressText(const AddressModel& m) {
    const QString county = m.countryName.value_or(QString());
    QStringList parts{m.provinceName.value_or(QString()), m.cityName.value_or(QString())};
    if (!county.isEmpty()) parts << county;
    parts << m.address.value_or(QString());
    return parts.join(QLatin1Char('/'));
}

int CommonAddressViewController::numberOfSectionsInTableView(TableView*) {
    return int(commonAddressArray.size());
}

// With one row per section, indexPath.section alone indexes commonAddressArray.
int CommonAddressViewController::numberOfRowsInSection(TableView*, int) {
    return 1;
}

double CommonAddressViewController::heightForHeaderInSection(TableView*, int) {
    return sectionGap;
}

QWidget* CommonAddressViewController::viewForHeaderInSection(TableView*, int) {
    auto* gap = new View(Rect{0, 0, 320, sectionGap});
    gap->setBackgroundColor(pageColour);
    return gap;
}

TableViewCell* CommonAddressViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell =
        static_cast<DravTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell) {
        QList<Button*> rightUtilityButtons;
        // The order the buttons are added in fixes the indexes
        // didTriggerRightUtilityButtonWithIndex reads: 0 is 编辑 and 1 is 删除.
        addUtilityButtonWithColor(rightUtilityButtons, QColor(249, 159, 8), QStringLiteral("编辑"));
        addUtilityButtonWithColor(rightUtilityButtons, QColor(205, 60, 62), QStringLiteral("删除"));
        cell = new DravTableViewCell(TableViewCellStyle::Default, cellIdentifier, commonADTableView, {},
                                     rightUtilityButtons);
        cell->delegate = this;
    }
    const AddressModel& entry = commonAddressArray.at(indexPath.section);
    cell->nameLabel->setText(entry.name.value_or(QString()));
    cell->phoneLabel->setText(entry.mobile.value_or(QString()));
    cell->contentLabel->setText(addressText(entry));
    // The tag is how a utility button's handler finds the entry again.
    cell->setTag(indexPath.section);
    return cell;
}

void CommonAddressViewController::scrollingToState(DravTableViewCell* cell, qint32) {
    // Remembers the last cell to change swipe state, whatever state it reports, so the tap
    // recognizer can close it.
    tempCell = cell;
}

bool CommonAddressViewController::gestureRecognizerShouldReceiveTouch(TapGestureRecognizer*, QWidget*) {
    // With no remembered cell the recognizer receives the touch. Otherwise the cell closes and
    // returning false keeps the touch from the recognizer. QPointer clears tempCell if the cell is
    // destroyed.
    if (!tempCell) return true;
    QPointer<DravTableViewCell> cell = tempCell;
    tempCell = nullptr;
    cell->hideUtilityButtonsAnimated(true);
    // Hiding reports the centre state, which names the cell again: it is closed now.
    tempCell = nullptr;
    return false;
}

void CommonAddressViewController::didTriggerRightUtilityButtonWithIndex(DravTableViewCell* cell,
                                                                        qint64 index) {
    const int entry = cell->tag();
    // The tag was set when the cell was last filled, and a list replaced since then can leave it
    // out of range.
    if (entry < 0 || entry >= commonAddressArray.size()) return;
    if (index == 1) {
        deleteAddress(entry);
    } else if (index == 0) {
        isEdit = QStringLiteral("YES");
        tempModel = commonAddressArray.at(entry);
        // The segue runs before the row closes, and the guarded pointer turns null if the cell is
        // gone by then.
        QPointer<DravTableViewCell> keep(cell);
        performSegueWithIdentifier(QStringLiteral("addAddress"));
        if (keep) keep->hideUtilityButtonsAnimated(false);
    }
}

void CommonAddressViewController::deleteAddress(int index) {
    const QString id = commonAddressArray.at(index).addressId.value_or(QString());
    if (id.isEmpty()) {
        // An entry the service listed without an id cannot be named in a deletion.
        Log::info(QStringLiteral("address entry without an id: deletion not sent"));
        ProgressHUD::showShortError(QStringLiteral("删除失败"));
        return;
    }
    auto self = std::static_pointer_cast<CommonAddressViewController>(sharedFromThis());
    AddressBookRequest::post(
        self, {{QStringLiteral("id"), id}},
        {QStringLiteral("MA/Del.ashx"), QStringLiteral("删除中..."), QStringLiteral("删除失败")},
        [self, index, id](const QJsonValue&) {
            ProgressHUD::dismiss();
            // The entry is found by its id: a list answer may have replaced the list meanwhile.
            int at = index;
            // For example, deleting id 7 at index 2 after a reload moved it to index 0 finds entry
            // 2 carrying another id, so the loop scans and finds 0. With duplicates the last match
            // wins; with no match nothing is removed, but the table still reloads.
            if (at >= self->commonAddressArray.size() || self->commonAddressArray.at(at).addressId != id) {
                at = -1;
                for (int i = 0; i < self->commonAddressArray.size(); ++i)
                    if (self->commonAddressArray.at(i).addressId == id) at = i;
            }
            if (at >= 0) self->commonAddressArray.removeAt(at);
            if (self->commonADTableView) self->commonADTableView->reloadData();
        },
        [self] {
            if (self->commonADTableView) self->commonADTableView->reloadData();
        });
}

void CommonAddressViewController::pressAddAction(Control*) {
    // "NO" makes prepareForSegue hand the editor nothing but isEdit.
    isEdit = QStringLiteral("NO");
    performSegueWithIdentifier(QStringLiteral("addAddress"));
}

void CommonAddressViewController::prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    BaseNavBarViewController::prepareForSegue(segue, sender);
    // Only the "addAddress" segue to an AddAddressViewController is set up. For an edit, the
    // editor gets the entry's id and its three region names from tempModel.
    if (segue.identifier != QLatin1String("addAddress")) return;
    auto* editor = dynamic_cast<AddAddressViewController*>(segue.destination.get());
    if (!editor) return;
    editor->setIsEdit(isEdit);
    if (isEdit == QLatin1String("YES")) {
        editor->setAddressId(tempModel.addressId.value_or(QString()));
        editor->setProvinceName(tempModel.provinceName.value_or(QString()));
        editor->setCityName(tempModel.cityName.value_or(QString()));
        editor->setCountryName(tempModel.countryName.value_or(QString()));
    }
}

void CommonAddressViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    // Every tap deselects, but only the send and receive openings go on to post the entry and
    // close the screen.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section < 0 || indexPath.section >= commonAddressArray.size()) return;
    const AddressModel entry = commonAddressArray.at(indexPath.section);
    if (identify_ == sendOnlineOrder)
        setDefaultSendAddressMethod(entry);
    else if (identify_ != receiveOnlineOrder)
        return;
    // The touch that chose the entry is still being handled inside this screen's views:
    // the screen stays until it has ended.
    auto self = sharedFromThis();
    // The empty block holds a reference to the screen until the main loop runs it, which is after
    // the pop below.
    Dispatch::mainAsync([self] {});
    // The whole AddressModel goes as the notification's object.
    NotificationCenter::defaultCenter().postNotificationName(chosenAddressNotification, entry);
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void CommonAddressViewController::setDefaultSendAddressMethod(const AddressModel& model) {
    const QString id = model.addressId.value_or(QString());
    if (id.isEmpty()) {
        Log::info(QStringLiteral("address entry without an id: default sender not set"));
        return;
    }
    // Whatever answer comes back is only logged; the choice is posted and the screen pops either
    // way.
    AddressBookRequest::postQuietly({{QStringLiteral("id"), id}}, QStringLiteral("MA/Set.ashx"));
}
