/*
 * Shows web pages through a browser engine that is loaded at run time as a Qt plugin. loadEngine
 * searches the paths from moduleCandidates once per process and caches the module, or its absence,
 * in one static Engine. Each view creates its page lazily on its first load call through page(),
 * which sizes the engine widget to the view and forwards the start and end of loads to the
 * delegate. Queries made before any load return empty values without loading the engine.
 */
#include "WebView.h"

#include "Log.h"
#include "Settings.h"
#include "WebEngineModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <QResizeEvent>

namespace {
const char* kModuleFile = "libtorvask_webengine.so";

struct Engine {
    WebEngineModule* module = nullptr;
    // tried makes a failed search final, so later views get nullptr without searching again.
    bool tried = false;
};

Engine& engine() {
    static Engine e;
    return e;
}

WebEngineModule* loadEngine() {
    Engine& e = engine();
    if (e.tried) return e.module;
    e.tried = true;
    QStringList failures;
    for (const QString& path : WebView::moduleCandidates()) {
        // Missing files are skipped silently; only files that exist but fail to load add to the
        // message.
        if (!QFileInfo(path).isFile()) continue;
        // The loader is kept for the life of the process: the engine is never unloaded.
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        QObject* instance = loader->instance();
        if (auto* module = qobject_cast<WebEngineModule*>(instance)) {
            e.module = module;
            return module;
        }
        failures << QStringLiteral("%1: %2").arg(path, loader->errorString());
    }
    Log::platformError(QStringLiteral("the web engine module cannot be loaded (%1)")
                           .arg(failures.isEmpty() ? QStringLiteral("not found") : failures.join("; ")));
    return nullptr;
}
} // namespace

QStringList WebView::moduleCandidates() {
    QStringList out;
    const QString configured = Settings::value(QStringLiteral("webengine_module"));
    // Order of search: a configured path, then the executable's directory, then a build-time path
    // if one was compiled in.
    if (!configured.isEmpty()) out << configured;
    out << QCoreApplication::applicationDirPath() + "/" + kModuleFile;
#ifdef TORVASK_WEBENGINE_MODULE
    out << QStringLiteral(TORVASK_WEBENGINE_MODULE);
#endif
    return out;
}

bool WebView::engineLoaded() { return engine().module != nullptr; }

WebView::WebView(QWidget* parent) : View(parent) { init(); }
WebView::WebView(const Rect& frame, QWidget* parent) : View(frame, parent) { init(); }

WebView::~WebView() {
    // The engine's widget is a child of this view and goes with it; the page only lets go.
    if (page_) {
        page_->didStartLoad = nullptr;
        page_->didFinishLoad = nullptr;
        page_->titleChanged = nullptr;
    }
}

void WebView::init() { setBackgroundColor(Qt::white); }

WebEnginePage* WebView::page() {
    // triedEngine_ stops a view whose engine failed to load from trying again on every call.
    if (page_ || triedEngine_) return page_.get();
    triedEngine_ = true;
    WebEngineModule* module = loadEngine();
    if (!module) return nullptr;
    page_.reset(module->createPage(this));
    QWidget* w = page_->widget();
    // Sized here; resizeEvent keeps the widget matching the view afterwards.
    w->setGeometry(rect());
    w->show();
    page_->didStartLoad = [this] {
        if (delegate_) delegate_->webViewDidStartLoad(this);
    };
    page_->didFinishLoad = [this](bool ok) {
        // Counted before the delegate is told, so a delegate that reads finishedLoads already sees
        // this load.
        ++finished_;
        lastOk_ = ok;
        if (!delegate_) return;
        if (ok)
            delegate_->webViewDidFinishLoad(this);
        else
            delegate_->didFailLoad(this);
    };
    return page_.get();
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseURL) {
    if (WebEnginePage* p = page()) p->loadHtml(html, baseURL);
}

void WebView::loadRequest(const QUrl& url) {
    if (WebEnginePage* p = page()) p->load(url);
}

QUrl WebView::url() const { return page_ ? page_->url() : QUrl(); }
QString WebView::title() const { return page_ ? page_->title() : QString(); }
bool WebView::isLoading() const { return page_ && page_->isLoading(); }

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done) {
    // Without a page the callback still runs, at once, with an invalid QVariant.
    if (page_)
        page_->evaluateJavaScript(script, std::move(done));
    else if (done)
        done(QVariant());
}

void WebView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (page_) page_->widget()->setGeometry(rect());
}
