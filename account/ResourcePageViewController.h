#pragma once
#include "BaseNavBarViewController.h"

#include <QString>
#include <QUrl>

class WebView;

// The base of the pages that show one of the app's own HTML pages (about the firm,
// forbidden goods, services): the page is read from the resources and shown with the
// resources folder that holds it as its base address, so its pictures, stylesheet and
// links to the other pages are found there, the same whether the page was shown from here
// or reached by a link of another page. A missing page leaves the view empty.
class ResourcePageViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    ResourcePageViewController(QString pageTitle, QString resourceName);
    void viewDidLoad() override;

    QString pageTitle() const { return pageTitle_; }
    // The page's resource name; its type is "html".
    QString resourceName() const { return resourceName_; }
    // The resources folder that holds the page (the app's resources folder when the page
    // is missing), as a base address.
    static QUrl resourcesBaseUrl(const QString& pagePath);

    WebView* webView = nullptr;

private:
    QString pageTitle_;
    QString resourceName_;
};
