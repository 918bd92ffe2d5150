/*
 * Helpers that drive the home tab as a user would. home() finds the tab's root screen through the
 * app's first navigation stack, and passGuide() swipes through the first-start guide on it. The
 * image helpers make barcode pictures with the external zint tool and cache each one as a file in
 * the test's home folder.
 */
#include "HomeSupport.h"

#include "ScrollView.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace HomeSupport {

// Null when the app or its first navigation stack is not up yet, or when its root is another kind
// of screen.
IndexViewController* home(AppHarness& h) {
    if (!h.app() || !h.app()->navOne) return nullptr;
    return dynamic_cast<IndexViewController*>(h.app()->navOne->rootViewController());
}

void passGuide(AppHarness& h) {
    IndexViewController* screen = home(h);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->guideScrollview, nullptr);
    ScrollView* guide = screen->guideScrollview;
    // Three right-to-left drags of 260 points each; the check below expects an offset of 960,
    // which is three pages of 320.
    for (int page = 0; page < 3; ++page) guide->simulateDrag(Point{300, 200}, Point{40, 200});
    h.settle();
    ASSERT_EQ(guide->contentOffset().x, 960);
    h.tap(guide->findChild<Button*>("guideButton"));
}

namespace {
QString zintImage(int type, const QString& data) {
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(type) + data.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString path = TestEnv::homeDirectory() + "/code-" + name + ".png";
    if (QFile::exists(path)) return path;
    QProcess zint;
    zint.start("zint", {"-b", QString::number(type), "--scale=2", "-d", data, "-o", path});
    // A zint run that takes longer than 20 seconds, exits nonzero or writes no file records a
    // non-fatal test failure and yields an empty path.
    if (!zint.waitForFinished(20000) || zint.exitCode() != 0 || !QFile::exists(path)) {
        ADD_FAILURE() << "zint could not make " << data.toStdString() << ": "
                      << zint.readAllStandardError().toStdString();
        return {};
    }
    return path;
}
} // namespace

QString code128Image(const QString& data) { return zintImage(20, data); }
QString qrImage(const QString& data) { return zintImage(58, data); }

} // namespace HomeSupport
