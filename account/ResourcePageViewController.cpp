/*
 * Loads a named HTML resource into a web view that fills the screen below the bar. The folder that
 * holds the page is used as the page's base address. resourcesBaseUrl picks that folder, falling
 * back to a bundle search root or the working directory when the page is not found.
 */
#include "ResourcePageViewController.h"

#include "AppDelegate.h"
#include "Bundle.h"
#include "Settings.h"
#include "WebView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ResourcePageViewController::ResourcePageViewController(QString pageTitle, QString resourceName)
    : pageTitle_(std::move(pageTitle)), resourceName_(std::move(resourceName)) {}

QUrl ResourcePageViewController::resourcesBaseUrl(const QString& pagePath) {
    QString folder;
    if (!pagePath.isEmpty()) {
        folder = QFileInfo(pagePath).absolutePath();
    } else {
        const QStringList roots = Bundle::searchRoots();
        // With no page path the last search root is used, and with no roots the process's current
        // directory. The trailing slash added below makes relative links resolve inside the
        // folder.
        folder = roots.isEmpty() ? QDir::currentPath() : QDir(roots.last()).absolutePath();
    }
    return QUrl::fromLocalFile(folder + "/");
}

void ResourcePageViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(pageTitle_);
    setAutomaticallyAdjustsScrollViewInsets(false);

    // The scene's web view, under the bar.
    webView = new WebView(Rect{0, 65, 320, 503});
    webView->setObjectName("webView");
    view()->addSubview(webView);

    const QString path = Bundle::pathForResource(resourceName_, QStringLiteral("html"));
    QString html;
    QFile file(path);
    // An empty path or a file that will not open leaves html empty, so the view loads an empty
    // page.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) html = QString::fromUtf8(file.readAll());
    webView->loadHTMLString(html, resourcesBaseUrl(path));

    AppDelegate* app = sharedAppDelegate();
    Rect frame = webView->frame();
    // The height runs from the web view's top to the screen's bottom: on a 568-point screen, 568 −
    // 65 = 503.
    frame.height = (app ? app->mainFrame.height : Device::screenHeight()) - frame.y;
    webView->setFrame(frame);
}
