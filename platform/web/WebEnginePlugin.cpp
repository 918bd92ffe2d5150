// The browser engine, as a module that the web view loads with the first web page.
#include "WebEngineModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineSettings>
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
        // Pages on the phone show no scroll bar.
        view_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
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
        QObject::connect(view_, &QWebEngineView::renderProcessTerminated, view_,
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                             if (status != QWebEnginePage::NormalTerminationStatus && rendererGone) rendererGone();
                         });
    }
    // The page goes with its widget, and the engine lets the page's renderer go with the last
    // page it draws.
    ~EnginePage() override {
        if (view_) {
            QObject::disconnect(view_, nullptr, nullptr, nullptr);
            delete view_.data();
        }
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

// Where the engine looks for a file it cannot start without: what its environment variable
// names, else Qt's own place.
QString enginePath(const char* variable, const QString& standard) {
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : standard;
}

// The engine reports at start-up, at the info level that is on by default, the format of the
// GL context it shares with the app; without GL there is none, and it reads it anyway and
// crashes. That one report is turned off, whatever the logging rules say.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void withoutContextReport(QLoggingCategory* category) {
    if (previousFilter) previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

} // namespace

class WebEnginePlugin : public QObject, public WebEngineModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskWebEngineModule_iid)
    Q_INTERFACES(WebEngineModule)
public:
    WebEnginePlugin() {
        // Pages are composed in software, inside the window the app already has: a GL scene
        // would have the app pay for OpenGL at start-up (the engine wants its contexts shared
        // from before the application object), and would re-create the app's window, with a
        // new window id, when the first page appears.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        previousFilter = QLoggingCategory::installFilter(withoutContextReport);
    }

    QString unavailableReason() const override {
        const QString process =
            enginePath("QTWEBENGINE_PROCESS_PATH",
                       QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath("QtWebEngineProcess"));
        const QFileInfo helper(process);
        if (!helper.isFile() || !helper.isExecutable())
            return QStringLiteral("its helper process %1 is missing").arg(process);
        const QString resources = QDir(enginePath("QTWEBENGINE_RESOURCES_PATH",
                                                  QLibraryInfo::path(QLibraryInfo::DataPath) + "/resources"))
                                      .filePath("qtwebengine_resources.pak");
        if (!QFileInfo(resources).isFile()) return QStringLiteral("its resources %1 are missing").arg(resources);
        return {};
    }

    WebEnginePage* createPage(QWidget* parent) override { return new EnginePage(parent); }
};

#include "WebEnginePlugin.moc"
