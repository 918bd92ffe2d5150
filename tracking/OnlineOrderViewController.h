#pragma once
#include "BaseNavBarViewController.h"
#include "DefaultSendAddressModel.h"
#include "ExpressInfoView.h"
#include "OnlineOrderFirstView.h"
#include "OrderDictionary.h"
#include "PickerView.h"
#include "ScrollView.h"
#include "TextField.h"

#include <QDateTime>
#include <QStringList>
#include <any>
#include <memory>
#include <optional>

class PickerPriceView;

// "在线下单": the online pick-up order form. The member names the sender and the receiver
// from the address book, describes the goods, chooses who pays and picks a pick-up day and
// slot; the submit button checks the entries one by one and hands the order on to the
// confirmation. On opening it asks for the member's default sender address.
class OnlineOrderViewController : public BaseNavBarViewController,
                                  public TextFieldDelegate,
                                  public PickerViewDataSource,
                                  public PickerViewDelegate {
    Q_OBJECT
public:
    OnlineOrderViewController();

    void viewDidLoad() override;
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    // Requests the default sender address and fills the sender when it has a name.
    void getDefaultSendAddressMethod();

    // Button actions.
    void pressSendInboxAddressDetail(Control* sender);
    void pressInboxAddressDetail(Control* sender);
    void pressAddOrCutCountBtn(Control* sender);
    void pressChangePayWayBtn(Control* sender);
    void pressSubmitBtn(Control* sender);
    void pressChooseTime(Control* sender);
    // Ends editing in all six text fields.
    void keyboardHide();

    // An address chosen in the book ("reFreshOnlineAddress"): for the sender or the receiver,
    // as the last address button said.
    void reFreshOnlineAddress(const std::any& object);

    // The six text fields.
    bool textFieldShouldBeginEditing(TextField*) override { return true; }
    bool textFieldShouldEndEditing(TextField*) override { return true; }
    void textFieldDidBeginEditing(TextField* textField) override;
    void textFieldDidEndEditing(TextField* textField) override;

    // The pick-up time picker: days in column 0, slots of the chosen day in column 1.
    int numberOfComponentsInPickerView(PickerView*) override { return 2; }
    int numberOfRowsInComponent(PickerView*, int component) override;
    double rowHeightForComponent(PickerView*, int) override { return 40; }
    QWidget* viewForRow(PickerView*, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView*, int row, int component) override;
    void closePicker(Control* sender);
    void donePicker(Control* sender);
    // Places the current time among the slots and fills both lists.
    void comparePickerTime();
    void filterSecondTimeArray(int enableRow);
    QDateTime getChooseDate(qint64 days) const;
    QString getChooseDateToStrByMonth(qint64 days) const;

    // Where a time of day ("HH:mm") stands: 0 before "11:00", 1 from "11:00" to before "14:00",
    // 2 from "14:00", 3 from "17:00", 4 from "20:00" on (the days then start tomorrow). At a
    // slot's boundary the slot that begins there is the first one offered.
    static int enableSelectRowForTime(const QString& hhmm);
    static const QStringList& timeSlots();

    // Outlets and state; read by tests as the phone's are.
    ScrollView* scrollView = nullptr;
    OnlineOrderFirstView* onlineOrderFirstView = nullptr;
    ExpressInfoView* expressInfoView = nullptr;
    std::shared_ptr<OrderDictionary> orderDic;
    bool whichType = false;
    std::optional<DefaultSendAddressModel> defaultSendAddressModel;

    PickerPriceView* pickerPriceView = nullptr;
    QStringList firstTimeArray;
    QStringList secondTimeArray;
    int enableSelectRow = 0;
    int componentOneRow = 0;
    int componentTwoRow = 0;

private:
    std::shared_ptr<OnlineOrderViewController> self();
    void showDefaultAddress(const QJsonValue& answer);
    void showAddress(const OrderAddress& address, bool sender, bool emptyCountyCounts);
    QList<TextField*> textFields() const;
    // Empties an insured value above the limit, shows why and puts the member back in the
    // field; true when it did.
    bool applyInsuredValueLimit();
};
