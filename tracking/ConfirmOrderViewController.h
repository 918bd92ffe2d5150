#pragma once
#include "BaseNavBarViewController.h"
#include "OrderDictionary.h"
#include "TableView.h"

#include <QJsonValue>
#include <QStringList>
#include <memory>

// "订单确认": the order as the form handed it over (sender, receiver, details) and the confirm
// button, which asks for the freight and then sends the order. The progress indicator blocks
// touches from the freight request until the order's answer, and a confirmation already
// under way ignores further confirms: an order is sent once. Accepted, the home stack goes
// back to its root.
class ConfirmOrderViewController : public BaseNavBarViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT
public:
    ConfirmOrderViewController();

    // The form's own order dictionary; only read here.
    const std::shared_ptr<OrderDictionary>& confirmOrderDic() const { return confirmOrderDic_; }
    void setConfirmOrderDic(std::shared_ptr<OrderDictionary> dic) { confirmOrderDic_ = std::move(dic); }

    void viewDidLoad() override;

    int numberOfSectionsInTableView(TableView*) override { return 4; }
    int numberOfRowsInSection(TableView* tableView, int section) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    double heightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    QWidget* viewForHeaderInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    void pressConfirmBtn(Control* sender);
    // Asks the main service for the freight between the two provinces.
    void calculateOrderExpanseMethod();
    // Sends the order with the freight the freight request gave.
    void submitOrderToServerMethod(const QString& freight);

    // The detail rows' content, in row order (what the rows of section 2 show).
    QString detailContentForRow(int row) const;
    // The order's parameters for `freight` (all 24), from the dictionary and `record`.
    QMap<QString, QString> orderParameters(const QString& freight, const QMap<QString, QString>& record) const;
    // Whether a request of this confirmation is out.
    bool isSubmitting() const { return submitting_; }

    TableView* confirmOrderTableView = nullptr;
    QStringList titleArray;

private:
    std::shared_ptr<ConfirmOrderViewController> self();
    // The sign-in record an order needs (member id, token and phone), or none when it has gone:
    // then the member signs in again and nothing is sent.
    std::optional<QMap<QString, QString>> signInForOrder();
    void endSubmission();
    void showOrderAnswer(const QJsonValue& answer);

    std::shared_ptr<OrderDictionary> confirmOrderDic_;
    bool submitting_ = false;
};
