#pragma once
#include "AddressModel.h"
#include "BaseNavBarViewController.h"
#include "DravTableViewCell.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"

#include <QList>
#include <QPointer>

// "常用地址": the signed-in member's address book, one swipeable row per entry with "编辑"
// and "删除" under it, and an add button at the right end of the drawn bar. The order
// form opens it to choose the sender ("SendOnlineOrder": the entry also becomes the
// member's default sender) or the receiver ("ReceiveOnlineOrder"); the chosen entry is
// posted as "reFreshOnlineAddress" and the book closes. Opened from the member's page a
// tap only deselects. The editor's "refreshAddressList" reloads the list.
class CommonAddressViewController : public BaseNavBarViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public DravTableViewCellDelegate,
                                    public TapGestureRecognizerDelegate {
    Q_OBJECT
public:
    static inline const QString sendOnlineOrder = QStringLiteral("SendOnlineOrder");
    static inline const QString receiveOnlineOrder = QStringLiteral("ReceiveOnlineOrder");
    // Posted with the chosen AddressModel as its object.
    static inline const QString chosenAddressNotification = QStringLiteral("reFreshOnlineAddress");
    // Posted by the editor after a save.
    static inline const QString refreshNotification = QStringLiteral("refreshAddressList");

    CommonAddressViewController();

    QString identify() const { return identify_; }
    // Set by the opener before the screen loads.
    void setIdentify(const QString& identify) { identify_ = identify; }

    void viewDidLoad() override;
    void refreshAddressList();
    void pressAddAction(Control* sender);
    void getAddressListMethod();
    void setDefaultSendAddressMethod(const AddressModel& model);
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    bool gestureRecognizerShouldReceiveTouch(TapGestureRecognizer* recognizer, QWidget* touchedView) override;

    int numberOfSectionsInTableView(TableView* tableView) override;
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    void scrollingToState(DravTableViewCell* cell, qint32 state) override;
    void didTriggerRightUtilityButtonWithIndex(DravTableViewCell* cell, qint64 index) override;

    // The address text of a row: province/city/county/address, or province/city/address
    // when the entry has no county.
    static QString addressText(const AddressModel& model);

    TableView* commonADTableView = nullptr;
    Button* addBtn = nullptr;
    QPointer<DravTableViewCell> tempCell;
    QList<AddressModel> commonAddressArray;
    QString isEdit;
    AddressModel tempModel;
    QString svtitle;

private:
    void deleteAddress(int index);
    void showList(const QJsonValue& answer);

    QString identify_;
};
