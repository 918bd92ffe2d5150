#pragma once
#include "BaseNavBarViewController.h"
#include "PickerPriceView.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QStringList>

class HttpError;

// "运费查询": the freight of a parcel between two provinces. The weight (1 to 100 kg) and
// both provinces are chosen in the bottom picker panel; the query posts them and opens the
// result screen with the amount. The screen keeps its choices while it is on the stack.
class TransportExpenseViewController : public BaseNavBarViewController,
                                       public PickerViewDataSource,
                                       public PickerViewDelegate {
    Q_OBJECT
public:
    TransportExpenseViewController();

    void viewDidLoad() override;
    void pressChooseWeight(Control* sender);
    // The origin button has tag 0, the destination button any other.
    void pressChoosePlaceBtn(Control* sender);
    void pressqueryBtn(Control* sender);
    void calculateOrderExpanseMethod();
    void closePicker(Control* sender);
    void donePicker(Control* sender);
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    int numberOfComponentsInPickerView(PickerView* pickerView) override;
    int numberOfRowsInComponent(PickerView* pickerView, int component) override;
    double rowHeightForComponent(PickerView* pickerView, int component) override;
    QWidget* viewForRow(PickerView* pickerView, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView* pickerView, int row, int component) override;

    Label* sendPlaceResultLabel = nullptr;
    Label* receiveResultLabel = nullptr;
    Label* weightLabel = nullptr;
    Button* sendPlaceBtn = nullptr;
    Button* receivePlaceBtn = nullptr;
    Button* weightBtn = nullptr;
    Button* queryBtn = nullptr;
    PickerPriceView* pickerPriceView = nullptr;
    // "1.0" to "100.0".
    QStringList weightArray;
    // The working row of the weight wheel.
    int currentRow = 0;
    // True while the wheel shows weights, false while it shows provinces.
    bool whichType = false;
    // True while the province wheel chooses the origin.
    bool whichTag = false;
    // The provinces of the region store: {"code", "name", "pcode"}.
    QList<QMap<QString, QString>> placeArray;
    QString sendProvinceCode;
    QString receiveProvinceCode;
    // The amount of the last answer, as text.
    QString count;

private:
    void showPanel();
    void showAnswer(const QJsonValue& answer);
    void showFailure(const HttpError& error);
    // The weight row the label shows: a cancelled wheel goes back to it.
    int confirmedRow_ = 0;
};
