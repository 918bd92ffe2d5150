#include "Application.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Image.h"
#include "Log.h"
#include "Settings.h"
#include "StartupProbe.h"
#include "StartupWarmup.h"
#include "Storyboard.h"
#include "Window.h"

#include <QApplication>
#include <QRegularExpression>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {
// Qt takes as its main thread the first thread that asks it for its thread data, and a
// QApplication made on any other thread delivers no input. The start-up warm-up runs Qt code
// on threads of its own before the application object exists, so the thread that runs main
// is made Qt's first here, while the program is still being initialised on it and no other
// thread of the program exists yet.
[[maybe_unused]] const bool mainThreadClaimed = [] {
    QThread::currentThread();
    return true;
}();

Application*& slot() {
    static Application* app = nullptr;
    return app;
}

struct Milestones {
    qint64 main = 0, application = 0, launched = 0;
};
Milestones& milestones() {
    static Milestones m;
    return m;
}


// Tells the application once the window has drawn its first frame. The delegate hears of
// it from the main queue, so the frame reaches the screen before that work starts.
class FirstFrameNotifier : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == Window::shared()) {
            watched->removeEventFilter(this);
            QPointer<Application> app = Application::shared();
            Dispatch::mainAsync([app] {
                if (app) app->didDrawFirstFrame();
            });
            deleteLater();
        }
        return false;
    }
};
} // namespace

Application* Application::shared() {
    if (!slot()) slot() = new Application();
    return slot();
}

void Application::reset() {
    Window::reset();
    Application* app = slot();
    slot() = nullptr;
    if (app) app->deleteLater();
}

Window* Application::window() const { return Window::shared(); }

int Application::main(int argc, char** argv, const DelegateFactory& factory) {
    milestones().main = StartupProbe::monotonicNs();
    // Before anything starts: without its settings the app would open onto services at no
    // address, and nothing would tell the user why.
    if (const QString problem = Settings::fileProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "torvask: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    StartupWarmup::begin(QStringLiteral("Main"));
    QApplication qt(argc, argv);
    milestones().application = StartupProbe::monotonicNs();
    QApplication::setApplicationName(QStringLiteral("torvask"));
    QApplication::setFont(Font::systemFontOfSize(15));
    const bool selfTest = QCoreApplication::arguments().contains(QStringLiteral("--self-test"));
    Application* app = shared();
    if (selfTest) {
        // Quits once the window has really been painted, for the smoke test.
        new StartupProbe::FirstFrame(Window::shared(), [](qint64 frame) {
            Log::info(QStringLiteral("self-test: first frame drawn"));
            const Milestones& m = milestones();
            Log::info(
                QStringLiteral("self-test: start-up main=%1 application=%2 launched=%3 frame=%4 libraries=%5 rss=%6")
                    .arg(m.main)
                    .arg(m.application)
                    .arg(m.launched)
                    .arg(frame)
                    .arg(StartupProbe::mappedLibraries())
                    .arg(StartupProbe::residentKb()));
            QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
        });
        // A self-test that never draws must still end, with a failure.
        QTimer::singleShot(30000, qApp, [] {
            Log::info(QStringLiteral("self-test: no frame within 30 s"));
            qApp->exit(1);
        });
    }
    app->launch(factory());
    milestones().launched = StartupProbe::monotonicNs();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, app, [app](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            if (app->background_) app->enterForeground();
            app->becomeActive();
        } else if (state == Qt::ApplicationInactive) {
            app->resignActive();
        } else {
            app->resignActive();
            app->enterBackground();
        }
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app, [app] {
        if (app->delegate_) app->delegate_->applicationWillTerminate(app);
    });
    const int status = qt.exec();
    StartupWarmup::finish();
    return status;
}

void Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const QVariantMap& options,
                         const QString& mainStoryboard) {
    delegate_ = std::move(delegate);
    std::shared_ptr<ViewController> root;
    if (auto sb = Storyboard::storyboardWithName(mainStoryboard)) root = sb->instantiateInitialViewController();
    if (delegate_) delegate_->didFinishLaunchingWithOptions(this, options);
    // The first screen's text is laid out from here on.
    StartupWarmup::finish();
    Window* window = Window::shared();
    window->installEventFilter(new FirstFrameNotifier(window));
    window->setRootViewController(root);
    window->show();
    becomeActive();
}

void Application::didDrawFirstFrame() {
    if (firstFrameDrawn_) return;
    firstFrameDrawn_ = true;
    if (delegate_) delegate_->applicationDidDrawFirstFrame(this);
}

void Application::registerUserNotificationSettings(int types) {
    registeredTypes_ = types;
    registrationLog_ << QStringLiteral("settings:%1").arg(types);
    Dispatch::mainAsync([this, types] {
        if (delegate_) delegate_->didRegisterUserNotificationSettings(this, types);
    });
}

QByteArray Application::deviceToken() const {
    // One token per installation, kept in the home folder like the phone keeps it per app.
    const QString path = Settings::homeDirectory() + "/Library/device-token";
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray token = QByteArray::fromHex(f.readAll().trimmed());
        if (token.size() == 32) return token;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray token(32, '\0');
    for (char& c : token) c = char(QRandomGenerator::system()->bounded(256));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(token.toHex());
    return token;
}

void Application::registerForRemoteNotifications() {
    registrationLog_ << QStringLiteral("remote");
    Dispatch::mainAsync([this] {
        if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(this, deviceToken());
    });
}

void Application::registerForRemoteNotificationTypes(int types) {
    registeredTypes_ = types;
    registrationLog_ << QStringLiteral("types:%1").arg(types);
    Dispatch::mainAsync([this] {
        if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(this, deviceToken());
    });
}

bool Application::openURL(const QUrl& url) {
    if (url.scheme() == QLatin1String("tel")) {
        // A call goes only to a phone number: digits, "+", "-" and blanks, nothing else.
        const QString number = url.toString(QUrl::RemoveScheme).remove(QStringLiteral("//"));
        static const QRegularExpression phone(QStringLiteral("^[0-9+\\- ]*[0-9][0-9+\\- ]*$"));
        if (!url.isValid() || !phone.match(number).hasMatch()) {
            Log::info(QStringLiteral("not a phone number, not opened: %1").arg(url.toString()));
            return false;
        }
    }
    opened_ << url;
    Log::info(QStringLiteral("open URL %1").arg(url.toString()));
    if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "tel") {
        if (QGuiApplication::platformName() != "offscreen") return QDesktopServices::openUrl(url);
    }
    return true;
}

void Application::becomeActive() {
    if (active_) return;
    active_ = true;
    if (delegate_) delegate_->applicationDidBecomeActive(this);
}

void Application::resignActive() {
    if (!active_) return;
    active_ = false;
    if (delegate_) delegate_->applicationWillResignActive(this);
}

void Application::enterBackground() {
    if (background_) return;
    background_ = true;
    if (delegate_) delegate_->applicationDidEnterBackground(this);
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (delegate_) delegate_->applicationWillEnterForeground(this);
}

void Application::receiveRemoteNotification(const QVariantMap& payload) {
    if (delegate_) delegate_->didReceiveRemoteNotification(this, payload);
}
