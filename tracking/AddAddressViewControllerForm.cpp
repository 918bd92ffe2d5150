// The editor's form, its keyboard handling and the region wheels.
#include "AddAddressViewController.h"

#include "AppDelegate.h"
#include "Image.h"
#include "Keyboard.h"
#include "NotificationCenter.h"

namespace {
// The page grey shows in the gaps between the white rows, since belowView is painted with it too.
const QColor pageColour(240, 240, 240);
const QColor captionColour(102, 102, 102);
const QColor lineColour(227, 227, 229);
const QColor teal(0x0B, 0x6E, 0x8A);
// The first three rows sit back to back, each starting where the last one ends: 10 + 44 = 54 and
// 54 + 44 = 98.
constexpr double rowHeight = 44;
// One font and colour for what the form's fields hold, and one grey for their placeholders.
QFont fieldFont() { return Font::systemFontOfSize(15); }
const QColor fieldColour(Qt::black);

// Puts a 75-wide caption at x 15, ending just before the field at x 90. The caption is a child of
// `parent`, not of the white band.
Label* caption(View* parent, double y, const QString& text) {
    auto* label = new Label(Rect{15, y, 75, rowHeight}, parent);
    label->setText(text);
    label->setFont(Font::systemFontOfSize(15));
    label->setTextColor(captionColour);
    return label;
}

// Makes a full-width white band with a 1-high hairline as its last line (at 43 for a 44-tall row).
// Captions and fields are added to the same parent after it, not into it.
View* whiteRow(View* parent, double y, double height) {
    auto* row = new View(Rect{0, y, 320, height}, parent);
    row->setBackgroundColor(Qt::white);
    auto* line = new View(Rect{0, height - 1, 320, 1}, row);
    line->setBackgroundColor(lineColour);
    return row;
}
} // namespace

// Lays the form out inside belowView, a page-grey panel that starts at belowViewRestingY and
// reaches the foot of the main frame. The keyboard handlers move only this panel's y, so every row
// keeps its place inside it.
void AddAddressViewController::buildForm() {
    View* root = view();
    root->setBackgroundColor(pageColour);
    // The panel fills what is left below its resting y: a 568-tall frame with a resting y of 64
    // would make it 504 tall.
    const double formHeight = sharedAppDelegate()->mainFrame.height - belowViewRestingY;
    belowView = new View(Rect{0, belowViewRestingY, 320, formHeight});
    belowView->setObjectName(QStringLiteral("belowView"));
    belowView->setBackgroundColor(pageColour);
    root->addSubview(belowView);
    // The form slides under the drawn bar, never over it.
    belowView->lower();

    whiteRow(belowView, 10, rowHeight);
    caption(belowView, 10, QStringLiteral("联系人"));
    nameTextFd = new TextField(Rect{90, 10, 215, rowHeight}, belowView);
    nameTextFd->setObjectName(QStringLiteral("nameTextFd"));
    nameTextFd->setPlaceholder(QStringLiteral("请输入姓名"));
    nameTextFd->setFont(fieldFont());
    nameTextFd->setTextColor(fieldColour);

    whiteRow(belowView, 54, rowHeight);
    caption(belowView, 54, QStringLiteral("手机号码"));
    phoneTextFd = new TextField(Rect{90, 54, 215, rowHeight}, belowView);
    phoneTextFd->setObjectName(QStringLiteral("phoneTextFd"));
    phoneTextFd->setPlaceholder(QStringLiteral("请输入手机号码"));
    phoneTextFd->setFont(fieldFont());
    phoneTextFd->setTextColor(fieldColour);
    phoneTextFd->setKeyboardType(KeyboardType::NumberPad);

    whiteRow(belowView, 98, rowHeight);
    caption(belowView, 98, QStringLiteral("所在地区"));
    placeLabel = new Label(Rect{90, 98, 195, rowHeight}, belowView);
    placeLabel->setObjectName(QStringLiteral("placeLabel"));
    placeLabel->setFont(fieldFont());
    placeLabel->setTextColor(fieldColour);
    auto* arrow = new Label(Rect{290, 98, 20, rowHeight}, belowView);
    arrow->setText(QStringLiteral("›"));
    arrow->setFont(Font::systemFontOfSize(22));
    arrow->setTextColor(captionColour);
    // The button spans the whole 320-wide region row, placeLabel and arrow included, so a tap
    // anywhere on the row opens the region wheels.
    chooseNewPlaceBtn = new Button(Rect{0, 98, 320, rowHeight}, belowView);
    chooseNewPlaceBtn->setObjectName(QStringLiteral("chooseNewPlaceBtn"));
    chooseNewPlaceBtn->addTarget(ControlEvent::TouchUpInside,
                                 [this](Control* sender) { pressChooseNewPlaceBtn(sender); });

    // The detail row is 90 tall and runs from 142 to 232, so the save button at 256 has 24 of page
    // grey above it.
    whiteRow(belowView, 142, 90);
    caption(belowView, 142, QStringLiteral("详细地址"));
    // The text view sits 6 inside the row at both ends: 148 - 142 = 6 and 232 - (148 + 78) = 6.
    detailPlaceTextFd = new TextView(Rect{86, 148, 224, 78}, belowView);
    detailPlaceTextFd->setObjectName(QStringLiteral("detailPlaceTextFd"));
    detailPlaceTextFd->setFont(fieldFont());
    detailPlaceTextFd->setTextColor(fieldColour);
    // With this controller as its delegate, the begin and end editing callbacks below can hide and
    // show detailLabel.
    detailPlaceTextFd->setDelegate(this);
    // The placeholder stands where the text view's first line starts (inside its margin).
    detailLabel = new Label(Rect{90, 152, 200, 24}, belowView);
    detailLabel->setObjectName(QStringLiteral("detailLabel"));
    detailLabel->setText(QStringLiteral("请输入详细地址"));
    detailLabel->setFont(fieldFont());
    detailLabel->setTextColor(TextField::placeholderColor());
    // Because the placeholder takes no touches, a tap on it reaches the text view beneath.
    detailLabel->setUserInteractionEnabled(false);

    confirmBtn = new Button(Rect{20, 256, 280, rowHeight}, belowView);
    confirmBtn->setObjectName(QStringLiteral("confirmBtn"));
    confirmBtn->setTitle(QStringLiteral("保存"));
    confirmBtn->setTitleColor(Qt::white);
    confirmBtn->setTitleColor(QColor(170, 170, 170), ControlStateHighlighted);
    confirmBtn->setBackgroundColor(teal);
    confirmBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { pressConfirmBtn(sender); });
}

// The placeholder goes as soon as editing starts, even while the text is still empty.
void AddAddressViewController::textViewDidBeginEditing(TextView*) {
    detailLabel->setHidden(true);
}

// The placeholder comes back only when editing ends with no text. Leaving the field empty shows
// it; leaving "x" in it keeps it hidden.
void AddAddressViewController::textViewDidEndEditing(TextView* textView) {
    detailLabel->setHidden(!textView->text().isEmpty());
}

// Ends editing on all three text inputs, so whichever one holds the keyboard lets go. It is used
// before the wheels open and when the screen goes.
void AddAddressViewController::keyboardHide() {
    Keyboard::endEditing(nameTextFd);
    Keyboard::endEditing(phoneTextFd);
    Keyboard::endEditing(detailPlaceTextFd);
}

// The observers are added on each appearance and removed in viewDidDisappear, so they act only
// while the screen is up. Each add needs its matching removal there.
void AddAddressViewController::viewWillAppear(bool animated) {
    BaseNavBarViewController::viewWillAppear(animated);
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    centre.addObserver(this, Keyboard::WillShowNotification,
                       [this](const std::any& info) { keyboardWillShow(info); });
    centre.addObserver(this, Keyboard::WillHideNotification,
                       [this](const std::any& info) { keyboardWillHide(info); });
}

void AddAddressViewController::viewDidDisappear(bool animated) {
    BaseNavBarViewController::viewDidDisappear(animated);
    // Editing ends while both keyboard observers are still registered.
    keyboardHide();
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    centre.removeObserver(this, Keyboard::WillShowNotification);
    centre.removeObserver(this, Keyboard::WillHideNotification);
}

void AddAddressViewController::slideBelowView(double y) {
    const Rect f = belowView->frame();
    belowView->setFrame(Rect{f.x, y, f.width, f.height});
}

// Only the detail text view makes the panel slide; the name and phone fields leave it at rest.
void AddAddressViewController::keyboardWillShow(const std::any& info) {
    if (!detailPlaceTextFd->isFirstResponder()) return;
    const auto* keyboard = std::any_cast<KeyboardInfo>(&info);
    // The height comes from the notice's KeyboardInfo when the payload is one, and from
    // Keyboard::height otherwise.
    const double keyboardHeight = keyboard ? keyboard->frameEnd.height : Keyboard::height;
    const bool small = sharedAppDelegate()->mainFrame.height == 480;
    // On a 480-tall frame the panel rises by the keyboard height less 130. With a resting y of 64
    // and a 216-tall keyboard it goes to 64 - 216 + 130 = -22. Other frames put its top at 0,
    // still under the drawn bar because buildForm lowered it.
    slideBelowView(small ? belowViewRestingY - keyboardHeight + 130 : 0);
    slidForDetail_ = true;
}

void AddAddressViewController::keyboardWillHide(const std::any&) {
    // By the time the keyboard goes the detail field has already let go of it, so the
    // form remembers that it slid for that field.
    if (!slidForDetail_ && !detailPlaceTextFd->isFirstResponder()) return;
    slidForDetail_ = false;
    slideBelowView(belowViewRestingY);
}

// Region wheels

void AddAddressViewController::pressChooseNewPlaceBtn(Control*) {
    // Editing ends first, so no field keeps the keyboard while the wheels are up.
    keyboardHide();
    // preparePanel gets the current pickerPriceView, this controller twice, and the cancel and
    // done handlers. When it returns no panel, nothing opens and the earlier snapshot stays.
    PickerPriceView* panel = PickerPriceView::preparePanel(
        pickerPriceView, this, this, [this](Control* sender) { closePicker(sender); },
        [this](Control* sender) { donePicker(sender); });
    if (!panel) return;
    // The wheels keep where they were left the last time, which is on the chosen rows.
    wheelsBeforePicking_ = Wheels{provinceArray, cityArray, countryArray, provinceDic, cityDic, countryDic};
    panel->showOn(view());
}

int AddAddressViewController::numberOfComponentsInPickerView(PickerView*) {
    return 3;
}

int AddAddressViewController::numberOfRowsInComponent(PickerView*, int component) {
    if (component == 0) return int(provinceArray.size());
    if (component == 1) return int(cityArray.size());
    return int(countryArray.size());
}

double AddAddressViewController::rowHeightForComponent(PickerView*, int) {
    return 40;
}

// Each call builds a new label and ignores the offered view. QList::value gives a default Region
// for a row out of range instead of failing.
QWidget* AddAddressViewController::viewForRow(PickerView*, int row, int component, QWidget*) {
    const QList<Region>& rows = component == 0 ? provinceArray : component == 1 ? cityArray : countryArray;
    auto* label = new Label(Rect{5, 0, 120, 30});
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(Font::systemFontOfSize(10));
    label->setBackgroundColor(Qt::transparent);
    label->setText(rows.value(row).value(QStringLiteral("name")));
    return label;
}

// Turning a wheel changes the choice at once, not only on done. A province resets the city and
// county to the first entries under it, a city resets the county, and a row outside its wheel's
// list changes nothing.
void AddAddressViewController::didSelectRow(PickerView* pickerView, int row, int component) {
    auto first = [](const QList<Region>& rows) {
        // An empty list leaves that level with no choice. For example, a city with no counties
        // gives countryDic no value, and donePicker then writes a two-part label.
        return rows.isEmpty() ? std::nullopt : std::optional<Region>(rows.first());
    };
    if (component == 0) {
        if (row < 0 || row >= provinceArray.size()) return;
        provinceDic = provinceArray.at(row);
        cityArray = regionsUnder(provinceDic);
        cityDic = first(cityArray);
        countryArray = regionsUnder(cityDic);
        countryDic = first(countryArray);
        // The lower wheels show what is now chosen: their first rows.
        for (int c : {1, 2}) {
            pickerView->reloadComponent(c);
            pickerView->selectRow(0, c, true);
        }
    } else if (component == 1) {
        if (row < 0 || row >= cityArray.size()) return;
        cityDic = cityArray.at(row);
        countryArray = regionsUnder(cityDic);
        countryDic = first(countryArray);
        pickerView->reloadComponent(2);
        pickerView->selectRow(0, 2, true);
    } else {
        if (row < 0 || row >= countryArray.size()) return;
        countryDic = countryArray.at(row);
    }
}

// Writes the choice to placeLabel as province/city/county, or as province/city when no county is
// chosen. It also copies the region codes into editAddressShowModel when there is one. With no
// province or city chosen, the label and model stay as they were; the panel closes either way.
void AddAddressViewController::donePicker(Control*) {
    const QString name = QStringLiteral("name"), code = QStringLiteral("code");
    if (provinceDic && cityDic) {
        if (countryDic)
            placeLabel->setText(
                QStringLiteral("%1/%2/%3")
                    .arg(provinceDic->value(name), cityDic->value(name), countryDic->value(name)));
        else
            placeLabel->setText(QStringLiteral("%1/%2").arg(provinceDic->value(name), cityDic->value(name)));
        if (editAddressShowModel) {
            editAddressShowModel->Province = provinceDic->value(code);
            editAddressShowModel->City = cityDic->value(code);
            editAddressShowModel->County =
                countryDic ? std::optional<QString>(countryDic->value(code)) : std::nullopt;
        }
    }
    if (pickerPriceView) pickerPriceView->close();
}

void AddAddressViewController::closePicker(Control*) {
    // The wheels changed the chosen rows as they turned, and a save sends the chosen rows:
    // cancelling puts back the ones the label shows, and turns the wheels back to them.
    const Wheels& before = wheelsBeforePicking_;
    provinceArray = before.provinceArray;
    cityArray = before.cityArray;
    countryArray = before.countryArray;
    provinceDic = before.provinceDic;
    cityDic = before.cityDic;
    countryDic = before.countryDic;
    if (pickerPriceView) {
        PickerView* wheels = pickerPriceView->pricePicker;
        // Reloading first makes each wheel's rows match the restored arrays before any row is
        // selected.
        wheels->reloadAllComponents();
        const std::optional<Region>* chosen[3] = {&provinceDic, &cityDic, &countryDic};
        const QList<Region>* rows[3] = {&provinceArray, &cityArray, &countryArray};
        for (int c = 0; c < 3; ++c) {
            // A restored choice is looked up by value in its restored list. A choice with no
            // value, or one not in the list (indexOf gives -1), leaves that wheel where the reload
            // left it.
            const qsizetype row = *chosen[c] ? rows[c]->indexOf(**chosen[c]) : -1;
            if (row >= 0) wheels->selectRow(int(row), c, false);
        }
        pickerPriceView->close();
    }
}
