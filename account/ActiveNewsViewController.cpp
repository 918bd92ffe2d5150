#include "ActiveNewsViewController.h"

#include "Settings.h"
#include "Storyboard.h"
#include "WebView.h"

#include <QRegularExpression>

REGISTER_VIEW_CONTROLLER(ActiveNewsViewController)

namespace {
// A number's reading of a text, as the type's opener formats it: leading digits count
// ("2", " 2", "2abc" are 2); anything else is 0.
qint64 decimalValue(const QString& text) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d{1,18})"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}
} // namespace

QUrl ActiveNewsViewController::addressForType(const QString& type) {
    switch (decimalValue(type)) {
    case 1:
        return QUrl(Settings::value(QStringLiteral("news_home_url")));
    case 2:
        return QUrl(Settings::value(QStringLiteral("news_post_url")));
    default:
        return QUrl(Settings::value(QStringLiteral("news_story_url")));
    }
}

void ActiveNewsViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("活动信息"));
    // The scene's web view fills the screen under the bar; no progress is shown and a page
    // that cannot be reached shows what the engine shows for it.
    const double screenHeight = Device::screenHeight();
    webView = new WebView(Rect{0, 65, 320, screenHeight - 65});
    webView->setObjectName("webView");
    view()->addSubview(webView);
    webView->loadRequest(addressForType(type_));
}
