#include "AppHarness.h"
#include "HomeSupport.h"
#include "IndexViewController.h"
#include "GuideViewController.h"
#include "ImageView.h"
#include "ScrollView.h"
#include "Storyboard.h"

#include <gtest/gtest.h>

namespace {

AppHarness::Options onScreen(double height) {
    AppHarness::Options options;
    options.screenHeight = height;
    return options;
}

// The guide scene pushed on the home stack, as its segues push it.
GuideViewController* openGuide(AppHarness& h) {
    auto guide = Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("guideVC");
    h.app()->navOne->pushViewController(guide, true);
    h.settle();
    return h.visible<GuideViewController>();
}

} // namespace

TEST(Guide, PicturesFollowTheScreenHeightAndFillFourPages) {
    struct Case {
        double height;
        QStringList pictures;
    };
    const QStringList tall = {"guide-one.png", "guide-two.png", "guide-three.png", "guide-four-normal.png"};
    const Case cases[] = {
        {480, {"guide3.5-1.png", "guide3.5-2.png", "guide3.5-3.png", "guide3.5-4.png"}},
        {568, tall},
        {667, tall},
        {736, tall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        AppHarness h(onScreen(c.height));
        GuideViewController* guide = openGuide(h);
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->view()->findChild<Label*>("titleLabel")->text(), "引导页");
        EXPECT_EQ(guide->imageNameArray, c.pictures);
        const double pageHeight = c.height - 65;
        EXPECT_EQ(guide->scrollview->frame(), (Rect{0, 65, 320, pageHeight}));
        EXPECT_EQ(guide->scrollview->contentSize(), (Size{1280, pageHeight})) << "four pages of 320";
        for (int i = 0; i < 4; ++i) {
            auto* page = guide->scrollview->findChild<ImageView*>(QStringLiteral("guidePage%1").arg(i));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->frame(), (Rect{320.0 * i, 0, 320, pageHeight}));
            EXPECT_EQ(page->imageName(), c.pictures.at(i));
        }
    }
}

TEST(Guide, PagesOneAtATimeAndGoesBack) {
    AppHarness h;
    GuideViewController* guide = openGuide(h);
    ASSERT_NE(guide, nullptr);
    ScrollView* pages = guide->scrollview;
    EXPECT_TRUE(pages->isPagingEnabled());
    pages->simulateDrag(Point{250, 200}, Point{150, 200});
    h.settle();
    EXPECT_EQ(pages->contentOffset(), (Point{320, 0}));
    for (int i = 0; i < 5; ++i) pages->simulateDrag(Point{300, 200}, Point{40, 200});
    h.settle();
    EXPECT_EQ(pages->contentOffset(), (Point{960, 0})) << "the last page is the end";
    h.tap(guide->view()->findChild<Button*>("leftBtn"));
    EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
}

// Start-up shows one page of a guide: only that page's picture is decoded, each other page's
// when it scrolls into view. Both guides: the scene and the home's first-start guide.
TEST(Guide, DecodesEachPageAsItComesIntoView) {
    auto decoded = [](ScrollView* pages) {
        QList<bool> out;
        for (auto* page : pages->contentContainer()->findChildren<ImageView*>(Qt::FindDirectChildrenOnly))
            out << page->isDecoded();
        return out;
    };
    auto check = [&](AppHarness& h, ScrollView* pages) {
        ASSERT_NE(pages, nullptr);
        h.window()->repaint();
        EXPECT_EQ(decoded(pages), (QList<bool>{true, false, false, false}));
        pages->simulateDrag(Point{250, 200}, Point{150, 200});
        h.settle();
        h.window()->repaint();
        EXPECT_EQ(decoded(pages), (QList<bool>{true, true, false, false}));
    };
    {
        SCOPED_TRACE("the guide scene");
        AppHarness h;
        GuideViewController* guide = openGuide(h);
        ASSERT_NE(guide, nullptr);
        check(h, guide->scrollview);
    }
    {
        SCOPED_TRACE("the first-start guide");
        AppHarness::Options first;
        first.firstStart = true;
        AppHarness h(first);
        check(h, HomeSupport::home(h)->guideScrollview);
    }
}
