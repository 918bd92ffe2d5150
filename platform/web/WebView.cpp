#include "WebView.h"

#include "Clock.h"
#include "Label.h"
#include "Log.h"
#include "Settings.h"
#include "WebEngineModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QResizeEvent>
#include <unistd.h>

namespace {
const char* kModuleFile = "libtorvask_webengine.so";

struct Engine {
    WebEngineModule* module = nullptr;
    bool tried = false;
};

// The engine refuses to start its sandbox for the root user and then ends the whole process;
// run as root (as in many containers), it is started without its sandbox, which is all it
// accepts there.
void allowEngineAsRoot() {
    if (geteuid() != 0) return;
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Log::info(QStringLiteral("web pages: the browser engine runs without its sandbox, as the user is root"));
}

// Two warnings the engine gives on every run are about GL, which the app leaves out on purpose
// (pages are composed in software): one that asks for shared GL contexts, written as the
// engine's library loads, and one that finds no GL backend. Both would send a user looking for
// a fault that is not there, so just those lines are dropped; every other message goes on.
QtMessageHandler messagesBeforeEngine = nullptr;
void withoutGlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin.")) ||
         message.trimmed() == QLatin1String("No suitable graphics backend found")))
        return;
    // Qt hands back its own default handler when none was installed, so there always is one.
    messagesBeforeEngine(type, context, message);
}

Engine& engine() {
    static Engine e;
    return e;
}

WebEngineModule* loadEngine() {
    Engine& e = engine();
    if (e.tried) return e.module;
    e.tried = true;
    allowEngineAsRoot();
    messagesBeforeEngine = qInstallMessageHandler(withoutGlWarnings);
    QStringList failures;
    for (const QString& path : WebView::moduleCandidates()) {
        if (!QFileInfo(path).isFile()) continue;
        // The loader is kept for the life of the process: the engine is never unloaded.
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        QObject* instance = loader->instance();
        if (auto* module = qobject_cast<WebEngineModule*>(instance)) {
            if (const QString why = module->unavailableReason(); !why.isEmpty()) {
                Log::platformError(QStringLiteral("the web engine cannot start: %1").arg(why));
                return nullptr;
            }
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
    if (releaseTimer_) releaseTimer_->invalidate();
    forgetPage();
}

void WebView::forgetPage() {
    if (!page_) return;
    // The page goes with its widget; nothing it says from here on reaches this view.
    page_->didStartLoad = nullptr;
    page_->didFinishLoad = nullptr;
    page_->titleChanged = nullptr;
    page_->rendererGone = nullptr;
    page_.reset();
}

void WebView::init() { setBackgroundColor(Qt::white); }

WebEnginePage* WebView::page() {
    if (page_ || unavailableLabel_) return page_.get();
    WebEngineModule* module = loadEngine();
    if (!module) {
        showUnavailable();
        return nullptr;
    }
    page_.reset(module->createPage(this));
    QWidget* w = page_->widget();
    w->setGeometry(rect());
    w->show();
    page_->rendererGone = [this] {
        Log::info(QStringLiteral("web pages: the engine's renderer ended; the page is not shown"));
        showUnavailable();
    };
    page_->didStartLoad = [this] {
        if (delegate_) delegate_->webViewDidStartLoad(this);
    };
    page_->didFinishLoad = [this](bool ok) {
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
    content_ = Content::Html;
    html_ = html;
    address_ = baseURL;
    if (WebEnginePage* p = page()) p->loadHtml(html, baseURL);
}

void WebView::loadRequest(const QUrl& url) {
    content_ = Content::Request;
    html_.clear();
    address_ = url;
    if (WebEnginePage* p = page()) p->load(url);
}

void WebView::showUnavailable() {
    if (!unavailableLabel_) {
        unavailableLabel_ = new Label(this);
        unavailableLabel_->setText(unavailableText());
        unavailableLabel_->setTextColor(QColor(0x88, 0x88, 0x88));
        unavailableLabel_->setTextAlignment(Qt::AlignCenter);
    }
    unavailableLabel_->setGeometry(rect());
    unavailableLabel_->raise();
    unavailableLabel_->show();
}

bool WebView::showsUnavailable() const { return unavailableLabel_ && !unavailableLabel_->isHidden(); }

void WebView::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    if (!page_ || releaseTimer_) return;
    QPointer<WebView> self(this);
    releaseTimer_ = Timer::after(kReleaseSeconds, [self] {
        if (!self) return;
        self->releaseTimer_.reset();
        if (!self->isVisible()) self->releasePage();
    });
}

void WebView::showEvent(QShowEvent* event) {
    View::showEvent(event);
    if (releaseTimer_) {
        releaseTimer_->invalidate();
        releaseTimer_.reset();
    }
    // A view without a page that has something to show let its page go while off screen.
    if (page_ || unavailableLabel_) return;
    if (content_ == Content::Html)
        loadHTMLString(html_, address_);
    else if (content_ == Content::Request)
        loadRequest(address_);
}

void WebView::releasePage() {
    if (!page_) return;
    // A page that went on from the text it was given (a link followed) comes back at the
    // address it was on.
    const QUrl at = page_->url();
    if (at.isValid() && !at.isEmpty() && at != address_ && at.scheme() != QLatin1String("data")) {
        content_ = Content::Request;
        address_ = at;
        html_.clear();
    }
    forgetPage();
}

QUrl WebView::url() const { return page_ ? page_->url() : QUrl(); }
QString WebView::title() const { return page_ ? page_->title() : QString(); }
bool WebView::isLoading() const { return page_ && page_->isLoading(); }

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (page_)
        page_->evaluateJavaScript(script, std::move(done));
    else if (done)
        done(QVariant());
}

void WebView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (page_) page_->widget()->setGeometry(rect());
    if (unavailableLabel_) unavailableLabel_->setGeometry(rect());
}
