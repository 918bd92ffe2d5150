#pragma once
#include "BaseNavBarViewController.h"
#include "EditAddressShowModel.h"
#include "PickerPriceView.h"
#include "TextField.h"
#include "TextView.h"

#include <QList>
#include <QMap>
#include <optional>

// The address editor: "新增地址" adds an entry to the member's address book, "编辑地址"
// changes one (loaded first with "MA/Show.ashx", so the region codes the member leaves
// alone go back as they came). Name, mobile, region (three wheels over the region store
// in the picker panel: province, city, county) and the detail address; saved with
// "MA/Add.ashx" or "MA/Modify.ashx", announced as "refreshAddressList", then it closes.
class AddAddressViewController : public BaseNavBarViewController,
                                 public PickerViewDataSource,
                                 public PickerViewDelegate,
                                 public TextViewDelegate {
    Q_OBJECT
public:
    using Region = QMap<QString, QString>; // {"code", "name", "pcode"}

    AddAddressViewController();
    ~AddAddressViewController() override;

    // Handed over by the address book before the screen loads.
    QString isEdit() const { return isEdit_; }
    void setIsEdit(const QString& isEdit) { isEdit_ = isEdit; }
    QString addressId() const { return addressId_; }
    void setAddressId(const QString& addressId) { addressId_ = addressId; }
    QString provinceName() const { return provinceName_; }
    void setProvinceName(const QString& name) { provinceName_ = name; }
    QString cityName() const { return cityName_; }
    void setCityName(const QString& name) { cityName_ = name; }
    QString countryName() const { return countryName_; }
    void setCountryName(const QString& name) { countryName_ = name; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void keyboardWillShow(const std::any& info);
    void keyboardWillHide(const std::any& info);
    void keyboardHide();
    void pressChooseNewPlaceBtn(Control* sender);
    void pressConfirmBtn(Control* sender);
    void closePicker(Control* sender);
    void donePicker(Control* sender);

    int numberOfComponentsInPickerView(PickerView* pickerView) override;
    int numberOfRowsInComponent(PickerView* pickerView, int component) override;
    double rowHeightForComponent(PickerView* pickerView, int component) override;
    QWidget* viewForRow(PickerView* pickerView, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView* pickerView, int row, int component) override;

    bool textViewShouldBeginEditing(TextView*) override { return true; }
    bool textViewShouldEndEditing(TextView*) override { return true; }
    void textViewDidBeginEditing(TextView* textView) override;
    void textViewDidEndEditing(TextView* textView) override;

    void getAddressFromServerMethod();
    void fillAddressUI();
    void addNewAddressMethod();
    void editNewAddressMethod();

    bool isChangeMode() const { return isEdit_ == QLatin1String("YES"); }

    // The scene's views.
    Label* placeLabel = nullptr;
    TextField* nameTextFd = nullptr;
    TextView* detailPlaceTextFd = nullptr;
    TextField* phoneTextFd = nullptr;
    Label* detailLabel = nullptr;
    View* belowView = nullptr;
    Button* chooseNewPlaceBtn = nullptr;
    Button* confirmBtn = nullptr;
    PickerPriceView* pickerPriceView = nullptr;

    QList<Region> provinceArray, cityArray, countryArray;
    std::optional<Region> provinceDic, cityDic, countryDic;
    std::optional<EditAddressShowModel> editAddressShowModel;

    static constexpr double belowViewRestingY = 64;

private:
    void buildForm();
    // Whether the name, number and region are there; shows the first fault as a notice.
    bool checkInput();
    QList<Region> regionsUnder(const std::optional<Region>& parent) const;
    void showEntry(const QJsonValue& answer);
    void saved(bool adding, const QJsonValue& answer);
    void slideBelowView(double y);

    // The wheels' lists and chosen rows as they were when the panel opened (what the region
    // label shows): a cancel puts them back.
    struct Wheels {
        QList<Region> provinceArray, cityArray, countryArray;
        std::optional<Region> provinceDic, cityDic, countryDic;
    };
    Wheels wheelsBeforePicking_;

    QString isEdit_;
    QString addressId_;
    QString provinceName_;
    QString cityName_;
    QString countryName_;
    // The form slid up for the detail address and has not come back yet.
    bool slidForDetail_ = false;
};
