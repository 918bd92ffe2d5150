#pragma once
#include "BaseNavBarViewController.h"

#include <QString>
#include <QUrl>

class WebView;

// The firm's activity news: one of three of the firm's web pages, chosen by the type the
// home screen's activity button hands over ("1" the firm's home page, "2" its post on a
// social-media site, anything else its story page). The addresses are settings.
class ActiveNewsViewController : public BaseNavBarViewController {
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType)
public:
    void viewDidLoad() override;

    QString type() const { return type_; }
    void setType(const QString& type) { type_ = type; }
    // The page for a type, read as a decimal number (missing or not a number: 0).
    static QUrl addressForType(const QString& type);

    WebView* webView = nullptr;

private:
    QString type_;
};
