#pragma once
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>
#include <functional>

class QWidget;

// What the browser-engine module offers the web view. The module is a Qt plugin of its
// own, loaded with the first web page: linking the engine into the app would double its
// start-up and cost tens of megabytes before any page is shown. Only this header is shared
// between the two; the module knows nothing else of the platform.

// One page of the engine, shown in a widget the view owns.
class WebEnginePage {
public:
    virtual ~WebEnginePage() = default;
    virtual QWidget* widget() = 0;
    virtual void loadHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool isLoading() const = 0;
    // Runs `script` in the page; `done` receives its result on the main thread.
    virtual void evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;

    // What the page tells its view.
    std::function<void()> didStartLoad;
    std::function<void(bool ok)> didFinishLoad;
    std::function<void(const QString& title)> titleChanged;
    // The engine's process that drew the page has ended (it could not start, or it died).
    std::function<void()> rendererGone;
};

class WebEngineModule {
public:
    virtual ~WebEngineModule() = default;
    // Why the engine cannot start in this installation (its helper process or its data is
    // missing), or empty when it can. The engine ends the whole process when it starts
    // without them, so no page is made then.
    virtual QString unavailableReason() const = 0;
    // A new page whose widget is a child of `parent`; deleting the page deletes its widget.
    virtual WebEnginePage* createPage(QWidget* parent) = 0;
};

#define TorvaskWebEngineModule_iid "com.torvask.WebEngineModule/2"
Q_DECLARE_INTERFACE(WebEngineModule, TorvaskWebEngineModule_iid)
