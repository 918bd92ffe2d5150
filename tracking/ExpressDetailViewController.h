#pragma once
#include "BaseNavBarViewController.h"
#include "HttpError.h"
#include "StateQueryListModel.h"
#include "TableView.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <optional>

// "运单详情": the tracking steps of one waybill, newest first, under a header with the
// waybill number (and, when opened from the status list, both addresses). Opened with
// either a typed or scanned number (setExpressOrder) or a status-list row
// (setStateQueryModel), set before the screen loads; it queries once, when it loads.
class ExpressDetailViewController : public BaseNavBarViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate {
    Q_OBJECT
public:
    ExpressDetailViewController();

    std::optional<QString> expressOrder() const { return expressOrder_; }
    void setExpressOrder(const QString& expressOrder);
    const std::optional<StateQueryListModel>& stateQueryModel() const { return stateQueryModel_; }
    void setStateQueryModel(const StateQueryListModel& model);

    void viewDidLoad() override;
    // Asks the tracking service for the steps of `expressOrder`.
    void expressDetailMethod(const QString& expressOrder);
    // The room a header address takes: system font 15, at most 230 wide and 1000 high.
    static Size textSizeForText(const QString& text);
    // The "Step" dictionaries of a tracking answer in document order; none when the
    // answer does not read or lacks a part of its path.
    static QList<QVariantMap> stepsOfAnswer(const QByteArray& data);

    TableView* expressTableView = nullptr;
    // The steps shown, newest (the document's last) first.
    QList<QVariantMap> dataSourceArray;

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

private:
    // Reads the answer on the background queue (a big one takes a while) and shows its
    // steps back on the main thread.
    void readAnswer(const QByteArray& data);
    void showSteps(QList<QVariantMap> newestFirst);
    void showFailure(const HttpError& error);
    // The record form of the header: opened from the status list, not with a number.
    bool showsAddresses() const { return !expressOrder_ && stateQueryModel_; }
    QWidget* shortHeader() const;
    QWidget* recordHeader() const;

    std::optional<QString> expressOrder_;
    std::optional<StateQueryListModel> stateQueryModel_;
};
