#pragma once
#include "BaseNavBarViewController.h"
#include "NoticeModel.h"
#include "SegmentedControl.h"
#include "TableView.h"

#include <QJsonValue>
#include <QList>

class HttpError;

// "消息": the notices the firm pushed to the member's phone number, in two kinds chosen
// by the switch above the list. A tap shows a notice's whole text in an alert. Opened from
// the home screen's notice button and by the delegate when the app becomes active with a
// badge; each load asks for the whole list of the kind.
class NoticeViewController : public BaseNavBarViewController,
                             public TableViewDataSource,
                             public TableViewDelegate {
    Q_OBJECT
public:
    NoticeViewController();

    void viewDidLoad() override;
    // Empties the list and asks for the notices of `stateType`.
    void queryNoticeListByPhoneNumber();
    void pressChangeSegmentedAction(Control* sender);

    SegmentedControl* segmentControl = nullptr;
    TableView* noticeTableView = nullptr;
    // "0" for the first kind, "1" for the second.
    QString stateType;
    QList<NoticeModel> noticeArray;

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

private:
    void showAnswer(const QJsonValue& answer);
    void showFailure(const HttpError& error);
};
