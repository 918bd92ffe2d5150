/*
 * Tests the pickup-time picker on the online order form, with the clock fixed to Asia/Shanghai
 * times and the order services faked. A tap on the form's time button fills two wheels: four
 * calendar days, listed in firstTimeArray, and the time slots for the selected day. On the first
 * day, slots that have ended are dropped, and from 20:00 the first day becomes the next one.
 * Confirming writes the day and slot into the form's label, and cancelling leaves the label as it
 * was. A separate test checks the rule that maps a time of day to a slot row, where 4 means none
 * is left.
 */
#include "Clock.h"
#include "Label.h"
#include "OrderSupport.h"
#include "PickerPriceView.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace OrderSupport;

namespace {
// The four slots in order; skipping k of them is all.mid(k).
const QStringList all{"08:00-11:00", "11:00-14:00", "14:00-17:00", "17:00-20:00"};

QDateTime at(int y, int m, int d, int hh, int mm) {
    // Times are built in one named zone so that the slot boundaries do not depend on the machine's
    // zone.
    return QDateTime(QDate(y, m, d), QTime(hh, mm), QTimeZone("Asia/Shanghai"));
}

class TimeSlots : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake services must be running and answer the default-sender request before sign-in
        // and before the form opens.
        ASSERT_TRUE(services.started());
        services.main.replyJson("MA/ShowDefault.ashx", defaultSenderAnswer());
        signIn();
        form = openForm(h, services);
        ASSERT_NE(form, nullptr);
    }
    // Opens the picker as a finger does; its wheel.
    PickerView* open() {
        tapInForm(h, form, form->expressInfoView->chooseTimeBtn);
        // Null when the tap produced no panel; callers assert against it.
        return form->pickerPriceView ? form->pickerPriceView->pricePicker : nullptr;
    }
    QString rowText(PickerView* picker, int row, int component) {
        // The form is asked for a row view with no view to reuse. The label is deleted here after
        // reading, and "?" marks a row whose view is not a Label.
        auto* label = qobject_cast<Label*>(form->viewForRow(picker, row, component, nullptr));
        const QString text = label ? label->text() : QString("?");
        delete label;
        return text;
    }
    QStringList column(PickerView* picker, int component) {
        QStringList texts;
        for (int r = 0; r < picker->numberOfRowsInComponent(component); ++r) texts << rowText(picker, r, component);
        return texts;
    }
    // Turns a column to `row` as a finger does: a tap on the rows in between, one by one.
    void turn(PickerView* picker, int component, int row) {
        // Each step taps the centre of the next row, mapped into window coordinates, so the form
        // handles every row on the way as in a real turn. The ASSERT ends the helper if a tap
        // misses.
        while (picker->selectedRowInComponent(component) != row) {
            const int current = picker->selectedRowInComponent(component);
            const int next = current + (row > current ? 1 : -1);
            const Rect r = picker->rectForRow(next, component);
            h.tapAt(picker->mapTo(h.window(), QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2))));
            ASSERT_EQ(picker->selectedRowInComponent(component), next);
        }
    }
    void confirm() { h.tap(form->pickerPriceView->confirmBtn); }
    QString chosen() { return form->expressInfoView->selectTimeLabel->text(); }

    FirmServices services;
    AppHarness h;
    OnlineOrderViewController* form = nullptr;
};
} // namespace

TEST_F(TimeSlots, TodaysSlotsFollowTheClock) {
    struct Case {
        int hh, mm;
        QString firstRow;   // the first day's word
        QString firstDay;   // the first day's date
        QStringList offered; // offered for the first day
    };
    // All on 2026-12-14: a slot is offered until its end time. From 20:00 none remain, so the
    // first day is the 15th with all four slots.
    const Case cases[] = {
        {0, 0, "今天", "2026-12-14", all},
        {7, 59, "今天", "2026-12-14", all},
        {8, 0, "今天", "2026-12-14", all},
        {10, 59, "今天", "2026-12-14", all},
        // At a boundary the slot that begins there comes first; the day stays today.
        {11, 0, "今天", "2026-12-14", all.mid(1)},
        {11, 1, "今天", "2026-12-14", all.mid(1)},
        {13, 59, "今天", "2026-12-14", all.mid(1)},
        {14, 0, "今天", "2026-12-14", all.mid(2)},
        {16, 59, "今天", "2026-12-14", all.mid(2)},
        {17, 0, "今天", "2026-12-14", all.mid(3)},
        {17, 1, "今天", "2026-12-14", all.mid(3)},
        {19, 59, "今天", "2026-12-14", all.mid(3)},
        {20, 0, "明天", "2026-12-15", all},
        {23, 59, "明天", "2026-12-15", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1:%2").arg(c.hh).arg(c.mm).toStdString());
        Clock::setManual(at(2026, 12, 14, c.hh, c.mm));
        PickerView* picker = open();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(form->pickerPriceView->isShown());
        EXPECT_EQ(picker->numberOfComponents(), 2);
        // Always four days, starting today or, from 20:00, tomorrow.
        EXPECT_EQ(form->firstTimeArray.first(), c.firstDay);
        EXPECT_EQ(form->firstTimeArray.size(), 4);
        EXPECT_EQ(column(picker, 0).first(), c.firstRow);
        EXPECT_EQ(column(picker, 1), c.offered);
        EXPECT_EQ(picker->selectedRowInComponent(0), 0);
        EXPECT_EQ(picker->selectedRowInComponent(1), 0);
        confirm();
        EXPECT_FALSE(form->pickerPriceView->isShown());
        EXPECT_EQ(chosen(), c.firstDay + " " + c.offered.first()) << "untouched, the first day and its first slot";
    }
}

TEST_F(TimeSlots, TheDaysAreFourCalendarDaysAcrossMonthAndYearEnds) {
    Clock::setManual(at(2026, 12, 30, 21, 0));
    PickerView* picker = open();
    ASSERT_NE(picker, nullptr);
    // At 21:00 on 30 December the days run from 31 December to 3 January, across a year end. The
    // first row shows a word for today or tomorrow, and the later rows show dates.
    EXPECT_EQ(form->firstTimeArray, (QStringList{"2026-12-31", "2027-01-01", "2027-01-02", "2027-01-03"}));
    EXPECT_EQ(column(picker, 0), (QStringList{"明天", "2027-01-01", "2027-01-02", "2027-01-03"}));
    h.tap(form->pickerPriceView->cancelBtn);

    Clock::setManual(at(2028, 2, 28, 9, 0));
    open();
    // 2028 is a leap year, so 29 February follows 28 February.
    EXPECT_EQ(form->firstTimeArray, (QStringList{"2028-02-28", "2028-02-29", "2028-03-01", "2028-03-02"}));
    // picker comes from the first opening, which holds only if the form keeps its panel.
    EXPECT_EQ(rowText(picker, 0, 0), "今天");
    h.tap(form->pickerPriceView->cancelBtn);
}

TEST_F(TimeSlots, OtherDaysOfferAllSlotsAndTheLabelAlwaysGetsAListedOne) {
    Clock::setManual(at(2026, 12, 14, 18, 30));
    PickerView* picker = open();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(column(picker, 1), all.mid(3));

    // At 18:30 today has only the last slot. The third day offers all four, and choosing slot 3
    // there is kept in componentTwoRow.
    turn(picker, 0, 2);
    EXPECT_EQ(column(picker, 1), all);
    turn(picker, 1, 3);
    EXPECT_EQ(form->componentTwoRow, 3);
    // Back to today: one slot left; the fourth slot of another day cannot stay chosen.
    turn(picker, 0, 0);
    EXPECT_EQ(column(picker, 1), all.mid(3));
    confirm();
    EXPECT_EQ(chosen(), "2026-12-14 17:00-20:00");

    // The clock moved past 20:00 while the picker was open: today's row gives tomorrow.
    open();
    turn(picker, 0, 1);
    turn(picker, 1, 2);
    // The clock passes 20:00 while the picker is open. Turning back to the first row must then
    // yield the 15th with all slots, and the confirmed slot is read from componentTwoRow, which
    // must index a listed slot.
    Clock::setManual(at(2026, 12, 14, 20, 5));
    turn(picker, 0, 0);
    EXPECT_EQ(column(picker, 1), all);
    confirm();
    EXPECT_EQ(chosen(), "2026-12-15 " + all.at(form->componentTwoRow));
    EXPECT_TRUE(all.contains(chosen().section(' ', 1)));
}

TEST_F(TimeSlots, CancelKeepsTheLabelAndThePanelIsReused) {
    Clock::setManual(at(2026, 12, 14, 9, 30));
    PickerView* picker = open();
    ASSERT_NE(picker, nullptr);
    PickerPriceView* panel = form->pickerPriceView;
    // The panel fills the 320 by 568 main frame, and each button holds exactly one target, which
    // is checked again after reopening so that handlers do not pile up.
    EXPECT_EQ(panel->frame(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(panel->upView->frame().maxY(), 568);
    EXPECT_EQ(panel->cancelBtn->targetCount(ControlEvent::TouchUpInside), 1);
    turn(picker, 0, 3);
    turn(picker, 1, 2);
    confirm();
    // Day row 3 is the 17th, three days after the 14th, since at 09:30 the first day is today;
    // slot row 2 of a full day is 14:00-17:00.
    EXPECT_EQ(chosen(), "2026-12-17 14:00-17:00");

    // Opened again: rows back at 0, the same panel; cancelling keeps the last choice.
    open();
    // Reopening keeps the same panel but resets both wheels and componentOneRow to 0.
    EXPECT_EQ(form->pickerPriceView, panel);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_EQ(form->componentOneRow, 0);
    EXPECT_EQ(panel->confirmBtn->targetCount(ControlEvent::TouchUpInside), 1);
    turn(picker, 0, 1);
    // Touches on the dimmed backdrop reach nothing under it.
    h.tapAt(QPointF(160, 150));
    EXPECT_TRUE(panel->isShown());
    h.tap(panel->cancelBtn);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(chosen(), "2026-12-17 14:00-17:00");
}

TEST(TimeSlotRule, PlacesTheTimeOfDay) {
    struct Case {
        const char* hhmm;
        int row;
    };
    const Case cases[] = {{"00:00", 0}, {"10:59", 0}, {"11:00", 1}, {"13:59", 1}, {"14:00", 2},
                          {"16:59", 2}, {"17:00", 3}, {"19:59", 3}, {"20:00", 4}, {"23:59", 4}};
    // Rows 0 to 3 index all; row 4 means the last slot has ended.
    for (const Case& c : cases) EXPECT_EQ(OnlineOrderViewController::enableSelectRowForTime(c.hhmm), c.row) << c.hhmm;
}
