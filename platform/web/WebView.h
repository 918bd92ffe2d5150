#pragma once
#include "View.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class Label;
class Timer;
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
// engine is a module of its own, loaded with the first page, so the app starts without it.
// Where the engine cannot run (no module, a missing part of it, its process gone) the view
// says so in a line of text, the platform logs why, and the app goes on.
//
// A page is the costliest thing the app shows (the engine's renderer is a process of its
// own), so a view that has been off screen for `kReleaseSeconds` lets its page go and loads
// what it showed again when it is next on screen.
class WebView : public View {
    Q_OBJECT
public:
    static constexpr double kReleaseSeconds = 5.0;
    // What the view shows where the engine cannot show the page.
    static QString unavailableText() { return QStringLiteral("网页无法显示"); }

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

    // Whether the view holds a page of the engine now (not when let go, or without an engine).
    bool hasPage() const { return page_ != nullptr; }
    // Whether the view shows unavailableText() instead of a page.
    bool showsUnavailable() const;

    // Whether the engine module is loaded in this process (it never unloads).
    static bool engineLoaded();
    // Where the module is looked for, first found wins.
    static QStringList moduleCandidates();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void init();
    WebEnginePage* page();
    void showUnavailable();
    void releasePage();
    void forgetPage();

    std::unique_ptr<WebEnginePage> page_;
    Label* unavailableLabel_ = nullptr; // made when the engine cannot show pages here
    // What was last asked to be shown, so a page let go can be shown again.
    enum class Content { None, Html, Request } content_ = Content::None;
    QString html_;
    QUrl address_;
    std::shared_ptr<Timer> releaseTimer_;
    WebViewDelegate* delegate_ = nullptr;
    int finished_ = 0;
    bool lastOk_ = false;
};
