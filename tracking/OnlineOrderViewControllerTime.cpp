// The order form's pick-up time: four days and the day's three-hour slots in the picker panel.
#include "AppDelegate.h"
#include "Clock.h"
#include "Image.h"
#include "Label.h"
#include "OnlineOrderViewController.h"
#include "PickerPriceView.h"

// The four three-hour slots in day order, built once on first call; the slot wheel shows either
// this whole list or a tail of it, so dropping n leading entries leaves the slots from the n-th
// on.
const QStringList& OnlineOrderViewController::timeSlots() {
    static const QStringList all{QStringLiteral("08:00-11:00"), QStringLiteral("11:00-14:00"),
                                 QStringLiteral("14:00-17:00"), QStringLiteral("17:00-20:00")};
    return all;
}

// Rebuilds both wheels from the local clock: it places the current "HH:mm", trims the slot list to
// match, then writes four days as "yyyy-MM-dd". Example: if the time yields row 2, the slots
// become "14:00-17:00" and "17:00-20:00".
void OnlineOrderViewController::comparePickerTime() {
    const QString now = Clock::now().toLocalTime().toString(QStringLiteral("HH:mm"));
    enableSelectRow = enableSelectRowForTime(now);
    filterSecondTimeArray(enableSelectRow);
    firstTimeArray.clear();
    // From row 4 on no slot is left today, so the days run from tomorrow to four days ahead;
    // otherwise they run from today to three days ahead.
    const qint64 first = enableSelectRow == 4 ? 1 : 0;
    for (qint64 day = first; day < first + 4; ++day) firstTimeArray.append(getChooseDateToStrByMonth(day));
}

// Rows 0 and 4 offer all four slots, and 1 to 3 drop that many leading slots. Any other value
// leaves the list empty.
void OnlineOrderViewController::filterSecondTimeArray(int enableRow) {
    secondTimeArray.clear();
    if (enableRow == 0 || enableRow == 4)
        secondTimeArray = timeSlots();
    else if (enableRow >= 1 && enableRow <= 3)
        secondTimeArray = timeSlots().mid(enableRow);
}

// Counts whole days from now in local time, so the time of day is kept.
QDateTime OnlineOrderViewController::getChooseDate(qint64 days) const {
    return Clock::now().toLocalTime().addDays(days);
}

QString OnlineOrderViewController::getChooseDateToStrByMonth(qint64 days) const {
    return getChooseDate(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// The panel is not shown when preparePanel returns null. Each opening rebuilds both lists from the
// clock and sets both wheels and both stored rows to 0, so the stored indices match what the
// wheels show.
void OnlineOrderViewController::pressChooseTime(Control*) {
    keyboardHide();
    PickerPriceView* panel = PickerPriceView::preparePanel(
        pickerPriceView, this, this, [this](Control* s) { closePicker(s); }, [this](Control* s) { donePicker(s); },
        true);
    if (!panel) return;
    comparePickerTime();
    componentOneRow = 0;
    componentTwoRow = 0;
    panel->pricePicker->selectRow(0, 0, true);
    panel->pricePicker->selectRow(0, 1, true);
    panel->pricePicker->reloadAllComponents();
    panel->showOn(view());
}

int OnlineOrderViewController::numberOfRowsInComponent(PickerView*, int component) {
    return int(component == 0 ? firstTimeArray.size() : secondTimeArray.size());
}

// Builds a new label on each call and ignores reusingView. Day row 0 reads "今天", or "明天" from row
// 4 on, instead of its date, but donePicker still writes the date from firstTimeArray.
QWidget* OnlineOrderViewController::viewForRow(PickerView*, int row, int component, QWidget*) {
    auto* label = new Label(Rect{0, 0, 100, 30});
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(Font::systemFontOfSize(16));
    label->setBackgroundColor(Qt::transparent);
    const QStringList& list = component == 0 ? firstTimeArray : secondTimeArray;
    if (component == 0 && row == 0)
        label->setText(enableSelectRow == 4 ? QStringLiteral("明天") : QStringLiteral("今天"));
    else if (row >= 0 && row < list.size())
        label->setText(list.at(row));
    return label;
}

// A slot change only records its row. A day change rebuilds the slot list: the first day gets the
// clock's trimmed list, and comparePickerTime also rebuilds the days. Any later day gets all four
// slots.
void OnlineOrderViewController::didSelectRow(PickerView* picker, int row, int component) {
    if (component == 1) {
        componentTwoRow = row;
        return;
    }
    componentOneRow = row;
    if (row == 0)
        comparePickerTime();
    else
        filterSecondTimeArray(0);
    picker->reloadComponent(1);
    // The day's list may be shorter than the slot row chosen before: the slot that counts
    // is the one the wheel now shows.
    componentTwoRow = picker->selectedRowInComponent(1);
}

void OnlineOrderViewController::closePicker(Control*) {
    if (pickerPriceView) pickerPriceView->close();
}

// Writes "<day> <slot>", for example "<date> 14:00-17:00", into the time label only when both
// stored rows lie inside their lists. The panel closes either way.
void OnlineOrderViewController::donePicker(Control*) {
    if (componentOneRow >= 0 && componentOneRow < firstTimeArray.size() && componentTwoRow >= 0 &&
        componentTwoRow < secondTimeArray.size())
        expressInfoView->selectTimeLabel->setText(
            QStringLiteral("%1 %2").arg(firstTimeArray.at(componentOneRow), secondTimeArray.at(componentTwoRow)));
    if (pickerPriceView) pickerPriceView->close();
}
