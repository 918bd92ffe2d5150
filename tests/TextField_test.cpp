/*
 * Checks how text fields and a text view report to their delegates, to the keyboard's
 * first-responder tracking and to the notification center. Listener takes both delegate roles,
 * logs each call as one line, and can refuse to begin or end editing or to take edits bringing in
 * listed characters. The fixture puts two fields and a text view in a window, records each
 * keyboard show or hide notification with its end frame and duration, and in TearDown resigns all
 * three and removes its observer. The last two tests use a lone field to check secure entry, the
 * placeholder and the colours drawn.
 */
#include "Keyboard.h"
#include "NotificationCenter.h"
#include "Settings.h"
#include "TextField.h"
#include "TextView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// What a screen hears from its fields, one line per call.
struct Listener : TextFieldDelegate, TextViewDelegate {
    QStringList calls;
    // Answers for shouldBegin and shouldEnd; a test that sets one to false sets it back before
    // TearDown resigns the fields.
    bool mayBegin = true, mayEnd = true;
    QString refuse; // edits that would bring in any of these characters are refused
    // Fields are told apart by the object names set in SetUp.
    QString name(QObject* o) { return o->objectName(); }

    bool textFieldShouldBeginEditing(TextField* f) override {
        calls << "shouldBegin " + name(f);
        return mayBegin;
    }
    void textFieldDidBeginEditing(TextField* f) override { calls << "didBegin " + name(f); }
    bool textFieldShouldEndEditing(TextField* f) override {
        calls << "shouldEnd " + name(f);
        return mayEnd;
    }
    void textFieldDidEndEditing(TextField* f) override { calls << "didEnd " + name(f); }
    bool textFieldShouldReturn(TextField* f) override {
        calls << "return " + name(f);
        return true;
    }
    // Logs the edit's position, the length it replaces and the new text: "change 3,1 ''" deletes
    // one character at 3.
    bool shouldChangeCharactersInRange(TextField*, int location, int length, const QString& text) override {
        calls << QStringLiteral("change %1,%2 '%3'").arg(location).arg(length).arg(text);
        for (QChar c : refuse)
            if (text.contains(c)) return false;
        return true;
    }
    void textViewDidBeginEditing(TextView* v) override { calls << "didBegin " + name(v); }
    void textViewDidEndEditing(TextView* v) override { calls << "didEnd " + name(v); }
    bool shouldChangeTextInRange(TextView*, int location, int length, const QString& text) override {
        calls << QStringLiteral("change %1,%2 '%3'").arg(location).arg(length).arg(text);
        for (QChar c : refuse)
            if (text.contains(c)) return false;
        return true;
    }
    void textViewDidChange(TextView* v) override { calls << "didChange " + name(v); }
};

struct FieldsFixture : ::testing::Test {
    Listener listener;
    QObject observer;
    QStringList keyboard; // notifications, with the keyboard frame they carry
    View window{Rect{0, 0, 320, 568}};
    TextField* name = new TextField(Rect{20, 100, 280, 30});
    TextField* phone = new TextField(Rect{20, 140, 280, 30});
    TextView* detail = new TextView(Rect{20, 180, 280, 100});

    void SetUp() override {
        name->setObjectName("name");
        phone->setObjectName("phone");
        detail->setObjectName("detail");
        for (auto* f : {name, phone}) {
            f->setDelegate(&listener);
            window.addSubview(f);
        }
        detail->setDelegate(&listener);
        window.addSubview(detail);
        window.show();
        for (const QString& n : {Keyboard::WillShowNotification, Keyboard::WillHideNotification}) {
            // n is captured by value so each handler knows which notification it heard; the
            // "keyboard" line puts the notification in order among the delegate calls.
            NotificationCenter::defaultCenter().addObserver(&observer, n, [this, n](const std::any& object) {
                // std::any_cast throws std::bad_any_cast if the notification carries anything
                // other than KeyboardInfo.
                const auto info = std::any_cast<KeyboardInfo>(object);
                keyboard << QStringLiteral("%1 %2,%3,%4,%5 %6")
                                .arg(n == Keyboard::WillShowNotification ? "show" : "hide")
                                .arg(info.frameEnd.x)
                                .arg(info.frameEnd.y)
                                .arg(info.frameEnd.width)
                                .arg(info.frameEnd.height)
                                .arg(info.animationDuration);
                listener.calls << "keyboard";
            });
        }
    }
    void TearDown() override {
        // The casts give the list one element type; resigning all three leaves no first responder
        // for the next test.
        for (auto* r : {static_cast<Keyboard::Responder*>(name), static_cast<Keyboard::Responder*>(phone),
                        static_cast<Keyboard::Responder*>(detail)})
            r->resignFirstResponder();
        NotificationCenter::defaultCenter().removeObserver(&observer);
    }
};
} // namespace

TEST_F(FieldsFixture, TheKeyboardShowsForEachNewFirstResponderAndHidesWhenNoneIsLeft) {
    // The keyboard is 216 points high, its top at the screen's bottom less 216 when shown and at
    // the bottom when hidden, each move taking 0.25.
    const QString shown = QStringLiteral("show 0,%1,320,216 0.25").arg(Device::screenHeight() - 216);
    const QString hidden = QStringLiteral("hide 0,%1,320,216 0.25").arg(Device::screenHeight());

    ASSERT_TRUE(name->becomeFirstResponder());
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_EQ(Keyboard::firstResponder(), name);
    EXPECT_EQ(listener.calls, (QStringList{"shouldBegin name", "didBegin name", "keyboard"}));

    // Another field takes over: the first ends editing, the keyboard stays and says so again.
    listener.calls.clear();
    ASSERT_TRUE(phone->becomeFirstResponder());
    EXPECT_FALSE(name->isFirstResponder());
    // The new field is asked first, then the old one ends, and only then does the new one begin.
    EXPECT_EQ(listener.calls, (QStringList{"shouldBegin phone", "shouldEnd name", "didEnd name",
                                           "didBegin phone", "keyboard"}));

    ASSERT_TRUE(detail->becomeFirstResponder());
    listener.calls.clear();
    ASSERT_TRUE(detail->resignFirstResponder());
    EXPECT_EQ(listener.calls, (QStringList{"didEnd detail", "keyboard"}));
    EXPECT_EQ(Keyboard::firstResponder(), nullptr);
    // One show per new first responder and a single hide when the last one resigns.
    EXPECT_EQ(keyboard, (QStringList{shown, shown, shown, hidden}));

    // Resigning again, or a field that never edited, says nothing.
    EXPECT_TRUE(detail->resignFirstResponder());
    EXPECT_TRUE(name->resignFirstResponder());
    EXPECT_EQ(keyboard.size(), 4);

    // Ending editing within a view reaches the field editing inside it, and only there.
    phone->becomeFirstResponder();
    View elsewhere;
    // The view holds no editing field, so nothing ends, yet the call still returns true.
    EXPECT_TRUE(Keyboard::endEditing(&elsewhere));
    EXPECT_TRUE(phone->isFirstResponder());
    EXPECT_TRUE(Keyboard::endEditing(&window));
    EXPECT_FALSE(phone->isFirstResponder());
    EXPECT_EQ(keyboard.last(), hidden);
}

TEST_F(FieldsFixture, TheDelegateMayRefuseToBeginOrEndEditing) {
    listener.mayBegin = false;
    EXPECT_FALSE(name->becomeFirstResponder());
    // A click on a field that may not edit does not make it edit either.
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    EXPECT_FALSE(name->isFirstResponder());
    // Nothing was shown, as no field began editing.
    EXPECT_TRUE(keyboard.isEmpty());

    listener.mayBegin = true;
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(name->isFirstResponder());
    listener.mayEnd = false;
    EXPECT_FALSE(name->resignFirstResponder());
    EXPECT_FALSE(phone->becomeFirstResponder()) << "the editing field keeps the keyboard";
    EXPECT_TRUE(name->isFirstResponder());
    // Reset so TearDown can resign the field.
    listener.mayEnd = true;
}

TEST_F(FieldsFixture, EditsAskTheDelegateFirstAndSendEditingChanged) {
    int changes = 0;
    name->addTarget(ControlEvent::EditingChanged, [&](Control*) { ++changes; });
    name->becomeFirstResponder();
    name->setText("ab");
    listener.calls.clear();
    listener.refuse = "0123456789";

    // '1' is refused, so only 'c' and 'd' reach the text and EditingChanged fires twice.
    QTest::keyClicks(name->lineEdit(), "c1d");
    EXPECT_EQ(name->text(), "abcd");
    EXPECT_EQ(changes, 2);
    // The accepted backspace is the third change, asked as replacing one character at 3 with
    // nothing.
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(name->text(), "abc");
    EXPECT_EQ(listener.calls,
              (QStringList{"change 2,0 'c'", "change 3,0 '1'", "change 3,0 'd'", "change 3,1 ''"}));

    // Text set in code asks nothing and sends nothing.
    listener.calls.clear();
    name->setText("12");
    EXPECT_EQ(name->text(), "12");
    EXPECT_TRUE(listener.calls.isEmpty());
    // Still three: setText sent no EditingChanged.
    EXPECT_EQ(changes, 3);

    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    // Return asks only textFieldShouldReturn.
    EXPECT_EQ(listener.calls, (QStringList{"return name"}));
}

TEST_F(FieldsFixture, TextViewEditsAskTheDelegateAndRefusedOnesAreUndone) {
    detail->becomeFirstResponder();
    detail->setText("road");
    listener.calls.clear();
    listener.refuse = "#";
    // The cursor goes to the end so the edits arrive at 4 and 5.
    detail->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(detail->editor(), "s#");
    EXPECT_EQ(detail->text(), "roads");
    // The refused '#' brings no didChange and leaves the text as it was.
    EXPECT_EQ(listener.calls, (QStringList{"change 4,0 's'", "didChange detail", "change 5,0 '#'"}));
}

TEST_F(FieldsFixture, AFieldThatGoesAwayWhileEditingTakesTheKeyboardWithIt) {
    phone->becomeFirstResponder();
    keyboard.clear();
    delete phone;
    // A new field takes the pointer so TearDown resigns a live object rather than the deleted one.
    phone = new TextField(&window);
    EXPECT_EQ(Keyboard::firstResponder(), nullptr);
    ASSERT_EQ(keyboard.size(), 1);
    // The one notification is a hide, and no field is first responder.
    EXPECT_TRUE(keyboard.first().startsWith("hide"));
}

TEST(TextField, SecureEntryAndPlaceholderReachTheEditor) {
    TextField field(Rect{0, 0, 200, 30});
    field.setSecureTextEntry(true);
    field.setPlaceholder("请输入密码");
    // Secure entry shows as the line edit's password echo mode.
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.lineEdit()->placeholderText(), "请输入密码");
    EXPECT_TRUE(field.isSecureTextEntry());
}

// The placeholder is drawn in the placeholder grey, and typed text in the text colour, also
// after the colour or the field's state changes.
TEST(TextField, PlaceholderAndTextAreDrawnInTheirOwnColours) {
    // The darkest pixel of a field's drawing: the colour its glyphs are drawn in.
    auto darkest = [](TextField& field) {
        // Renders the field and keeps the pixel with the lowest red + green + blue sum; on a white
        // background that is the glyph colour.
        const QImage image = field.grab().toImage();
        QColor best(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < best.red() + best.green() + best.blue()) best = c;
            }
        return best;
    };
    TextField field(Rect{0, 0, 200, 30});
    field.setBackgroundColor(Qt::white);
    field.setPlaceholder("请输入姓名");
    field.setTextColor(QColor(20, 60, 120));
    // With no text, the placeholder is the darkest drawing.
    EXPECT_EQ(darkest(field), TextField::placeholderColor());
    field.setEnabled(false);
    // Disabling and enabling must not change the placeholder colour.
    field.setEnabled(true);
    EXPECT_EQ(darkest(field), TextField::placeholderColor());
    field.setText("林汐");
    // Once text is set, its colour replaces the placeholder's.
    EXPECT_EQ(darkest(field), QColor(20, 60, 120));
}
