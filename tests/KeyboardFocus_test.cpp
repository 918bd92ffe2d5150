/*
 * Tests keyboard focus across screens with FieldScreen, a nav-bar screen that adds two text fields
 * in viewDidLoad. The first test pushes one FieldScreen on the first navigation stack and presents
 * another over the tabs. It then types into the presented field and dismisses that screen,
 * expecting no field of the screen underneath to start editing, no keyboard left and exactly one
 * will-hide notification. The second test checks that Tab moves editing to the next field of the
 * same screen.
 */
#include "AppHarness.h"
#include "BaseNavBarViewController.h"
#include "Keyboard.h"
#include "NotificationCenter.h"
#include "TextField.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class FieldScreen : public BaseNavBarViewController {
public:
    // Both fields stay null until viewDidLoad runs; the tests read them only after the screen is
    // pushed or presented and settled.
    TextField* field = nullptr;
    TextField* second = nullptr;
    void viewDidLoad() override {
        BaseNavBarViewController::viewDidLoad();
        field = new TextField(Rect{20, 100, 280, 40});
        second = new TextField(Rect{20, 160, 280, 40});
        view()->addSubview(field);
        view()->addSubview(second);
    }
};
} // namespace

TEST(KeyboardFocus, LeavingAScreenMidEditNeitherKeepsTheKeyboardNorStartsAnotherField) {
    AppHarness h;
    auto under = std::make_shared<FieldScreen>();
    h.app()->navOne->pushViewController(under, false);
    auto over = std::make_shared<FieldScreen>();
    h.tabs()->presentViewController(over, true);
    h.settle();
    int hides = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, Keyboard::WillHideNotification, [&](const std::any&) { ++hides; });
    h.type(over->field, "13912345678");
    ASSERT_TRUE(over->field->isFirstResponder());
    over->dismissViewControllerAnimated(true);
    h.settle();
    EXPECT_FALSE(under->field->isFirstResponder());
    EXPECT_FALSE(under->second->isFirstResponder());
    EXPECT_EQ(Keyboard::current(), nullptr);
    // There must be exactly one hide: the dismissal puts the keyboard away once, and no field
    // underneath brings it back.
    EXPECT_EQ(hides, 1);
}

TEST(KeyboardFocus, TabMovesEditingToTheNextFieldOfTheSameScreen) {
    AppHarness h;
    auto screen = std::make_shared<FieldScreen>();
    h.app()->navOne->pushViewController(screen, false);
    h.settle();
    h.type(screen->field, "a");
    QTest::keyClick(screen->field->lineEdit(), Qt::Key_Tab);
    h.settle();
    EXPECT_TRUE(screen->second->isFirstResponder());
    EXPECT_FALSE(screen->field->isFirstResponder());
}
