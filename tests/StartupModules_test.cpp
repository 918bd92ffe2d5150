// Start-up maps no library that the first screen does not need: sound (Qt Multimedia), the
// camera and bar-code decoding (zbar), the keychain, the user's location on maps (Qt
// Positioning) and network connections (Qt Network) come as modules with their first use.
#include "AccountSupport.h"
#include "BarcodeReaderController.h"
#include "ExpressDetailViewController.h"
#include "HomeSupport.h"
#include "LoginViewController.h"
#include "MapServers.h"
#include "MapView.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "SecureStore.h"
#include "ServiceDetailViewController.h"
#include "SignInRecord.h"
#include "Settings.h"
#include "Storyboard.h"
#include "SystemSound.h"
#include "TestEnv.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

using TestEnv::libraryMapped;

const char* const kModuleLibraries[] = {"libQt6Multimedia", "libzbar", "libqt6keychain", "libsecret",
                                        "libQt6Positioning", "libQt6Network"};

TEST(StartupModules, TheAppLinksNoneOfTheirLibraries) {
    const QByteArray dynamic = TestEnv::appDynamicSection();
    ASSERT_TRUE(dynamic.contains("libQt6Widgets")) << "the dynamic section was read";
    for (const char* library : kModuleLibraries) EXPECT_FALSE(dynamic.contains(library)) << library;
}

// One process, in order: start-up maps none of them, and each piece works through its module
// once it is used.
TEST(StartupModules, SignInSoundAndScanLoadWithTheirFirstUseAndWork) {
    FirmServices services;
    ASSERT_TRUE(services.started());
    AppHarness h(unlaunched());
    // The push client's bind, right after the first frame, would load the network module
    // before this check could look; with no push host the login's request is the first.
    Settings::set("push_host", "");
    launchPastGuide(h);
    ASSERT_TRUE(Application::shared()->firstFrameDrawn());
    for (const char* library : kModuleLibraries) EXPECT_FALSE(libraryMapped(library)) << library << " at start-up";

    // Sign-in: the login's secrets go to the keychain through its module.
    LoginViewController* login = openLoginFromMemberTab(h);
    ASSERT_NE(login, nullptr);
    services.main.replyJson("Login.ashx", memberAnswer());
    fill(login->phoneNumberTextFd, kPhone);
    fill(login->passwordTextFd, "123456");
    h.tap(login->loginBtn);
    ASSERT_TRUE(waitForHud(h, "success:登录成功"));
    EXPECT_TRUE(libraryMapped("libQt6Network")) << "the login went out through the network module";
    EXPECT_TRUE(libraryMapped("libqt6keychain"));
    ASSERT_TRUE(h.waitFor([] { return SecureStore::pendingJobs() == 0; }));
    SecureStore::forgetRemembered();
    std::optional<SecureStore::Loaded> loaded;
    SecureStore::load({"userkey.Token"}, [&](const SecureStore::Loaded& l) { loaded = l; });
    ASSERT_TRUE(h.waitFor([&] { return loaded.has_value(); }));
    if (loaded->readable) { // a keychain to keep them: under ./test
        EXPECT_EQ(loaded->found.value("userkey.Token"), "tk-1024");
    }
    EXPECT_FALSE(libraryMapped("libQt6Multimedia"));
    EXPECT_FALSE(libraryMapped("libzbar"));
    SignInRecord::save(SignInRecord::fromData(memberData())); // its secrets known again
    h.advance(1.0);

    // Sound: a notice arriving for a member who wants sounds plays one through its module.
    SystemSound::clearHistory();
    NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
    const QStringList heard = SystemSound::history();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first() == "file:颤音.mp3" || heard.first() == "file-silent:颤音.mp3") << heard.first().toStdString();
    EXPECT_TRUE(SystemSound::moduleLoaded());
    EXPECT_TRUE(libraryMapped("libQt6Multimedia"));
    EXPECT_FALSE(libraryMapped("libzbar"));

    // Map: a service point's detail follows the user on its map, which loads the position
    // module (whether this machine has a position source or not).
    EXPECT_FALSE(libraryMapped("libQt6Positioning"));
    MapServers maps;
    ASSERT_TRUE(maps.started());
    Settings::set("location_source", ""); // the map servers turn it off
    services.main.replyJson("Site/Show.ashx", refusal("网点不存在"));
    services.main.replyJson("Site/IsFocus.ashx", refusal("未关注"));
    h.tap(h.tabs()->buttons().at(0)); // the login left the member's tab in front
    auto detail = std::dynamic_pointer_cast<ServiceDetailViewController>(
        Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("serviceDetailVC"));
    ASSERT_NE(detail, nullptr);
    detail->setServiceId("7");
    h.app()->navOne->pushViewController(detail, true);
    ASSERT_TRUE(waitForHud(h, "error:网点不存在"));
    EXPECT_TRUE(detail->mapView->showsUserLocation());
    EXPECT_TRUE(MapView::positionModuleLoaded());
    EXPECT_TRUE(libraryMapped("libQt6Positioning"));
    EXPECT_FALSE(libraryMapped("libzbar"));
    h.app()->navOne->popViewControllerAnimated(false);
    h.advance(3.0); // the error notice goes

    // Scan: the reader decodes a waybill number through its module.
    if (QStandardPaths::findExecutable("zint").isEmpty()) GTEST_SKIP() << "zint is not installed";
    Settings::set("camera", "feed");
    h.tap(HomeSupport::home(h)->scanBtn);
    auto* reader = h.visible<BarcodeReaderController>();
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(BarcodeReaderController::moduleLoaded());
    services.tracking.reply("billQuery.do", 200, "text/xml", "<QueryResponse/>");
    EXPECT_TRUE(reader->feedImageFile(HomeSupport::code128Image("123456789012")));
    EXPECT_TRUE(libraryMapped("libzbar"));
    ASSERT_TRUE(services.tracking.waitForRequests("billQuery.do", 1));
    EXPECT_EQ(services.tracking.lastRequest("billQuery.do").queryItems.value("billCode"), "123456789012");
    // Nothing left in flight when the process ends.
    ASSERT_TRUE(h.waitFor([&] { return h.visible<ExpressDetailViewController>() != nullptr; }));
    ASSERT_TRUE(waitForHud(h, "error:暂无跟踪记录")) << "the answer was read";
}

} // namespace
