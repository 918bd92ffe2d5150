// The browser engine, as a module that the web view loads with the first web page.
#include "WebEngineModule.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Links that ask for a new window open in the same view: the app shows one page at a time.
class EngineView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

class EnginePage : public WebEnginePage {
public:
    explicit EnginePage(QWidget* parent) : view_(new EngineView(parent)) {
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] {
            loading_ = true;
            if (didStartLoad) didStartLoad();
        });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            loading_ = false;
            if (didFinishLoad) didFinishLoad(ok);
        });
        QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this](const QString& title) {
            if (titleChanged) titleChanged(title);
        });
    }
    // The widget belongs to the view that holds it, which deletes it with itself.
    ~EnginePage() override {
        if (view_) QObject::disconnect(view_, nullptr, nullptr, nullptr);
    }

    QWidget* widget() override { return view_; }
    void loadHtml(const QString& html, const QUrl& baseUrl) override {
        if (view_) view_->setHtml(html, baseUrl);
    }
    void load(const QUrl& url) override {
        if (view_) view_->load(url);
    }
    QUrl url() const override { return view_ ? view_->url() : QUrl(); }
    QString title() const override { return view_ ? view_->title() : QString(); }
    bool isLoading() const override { return loading_; }
    void evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        if (!view_) return;
        view_->page()->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
            if (done) done(result);
        });
    }

private:
    QPointer<EngineView> view_;
    bool loading_ = false;
};

} // namespace

class WebEnginePlugin : public QObject, public WebEngineModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskWebEngineModule_iid)
    Q_INTERFACES(WebEngineModule)
public:
    WebEnginePage* createPage(QWidget* parent) override { return new EnginePage(parent); }
};

#include "WebEnginePlugin.moc"
