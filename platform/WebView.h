#pragma once
#include "View.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class WebEnginePage;
class WebView;

// What a web view tells; every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    // A page that could not be loaded still shows what the engine shows for it.
    virtual void didFailLoad(WebView*) {}
};

// A web page in a view: HTML text with a base address (relative pictures and links resolve
// against it) or a request for an address; links are followed inside the view. The browser
// engine is a module of its own, loaded when the first web view is made, so the app starts
// without it. Without the module the view stays empty and the platform says so loudly.
class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    explicit WebView(const Rect& frame, QWidget* parent = nullptr);
    ~WebView() override;

    void loadHTMLString(const QString& html, const QUrl& baseURL);
    void loadRequest(const QUrl& url);

    // The address of the page shown (the base address for HTML text), its title as the
    // engine reads it, and whether a load is under way.
    QUrl url() const;
    QString title() const;
    bool isLoading() const;
    // How many loads have ended, failed ones included; tests wait on it.
    int finishedLoads() const { return finished_; }
    bool lastLoadSucceeded() const { return lastOk_; }
    // Runs `script` in the page; `done` gets the result on the main thread, or an invalid
    // value when there is no engine.
    void evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done);

    WebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }

    // Whether the engine module is loaded in this process (it never unloads).
    static bool engineLoaded();
    // Where the module is looked for, first found wins.
    static QStringList moduleCandidates();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();
    WebEnginePage* page();

    std::unique_ptr<WebEnginePage> page_;
    bool triedEngine_ = false;
    WebViewDelegate* delegate_ = nullptr;
    int finished_ = 0;
    bool lastOk_ = false;
};
