#include "window/window_module.h"

#include "steps/recording_page.h"
#include "window/qt_messages.h"
#include "window/window_font.h"
#include "window/window_language.h"
#include "window/wizard_window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace quilvern {

namespace {

// The accessibility bridge connects to the session bus when the first label
// gets its text, and waits for it, where no bus is known even for a
// dbus-launch to start or find one. The connection is made here instead, on
// a thread of its own while the toolkit starts; the bridge then finds it
// made. Platforms without a bridge connect to nothing.
class SessionBusConnection {
public:
    SessionBusConnection()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const bool bridged =
            !platform || (std::strcmp(platform, "offscreen") != 0 && std::strcmp(platform, "minimal") != 0);
        if (!bridged) return;
        // Qt takes the first thread that asks it for its thread data as the
        // main one: this one asks before the bus thread can, or, on a busy
        // machine, the application would belong to the bus thread and the
        // window take no input.
        (void)QThread::currentThread();
        thread_ = std::thread([] { (void)QDBusConnection::sessionBus(); });
    }
    SessionBusConnection(const SessionBusConnection&) = delete;
    SessionBusConnection& operator=(const SessionBusConnection&) = delete;
    ~SessionBusConnection() { Wait(); }

    void Wait()
    {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

class QtWindowSession final : public WindowSession {
public:
    QtWindowSession(int& argc, char** argv, WizardCore& core, const RecordingPage& state) : application_(argc, argv)
    {
        QApplication::setApplicationName(QStringLiteral("Quilvern"));
        UseUsersLanguageInQt();
        // Docks and Wayland compositors find the name and icon through the
        // desktop file (installed with NoDisplay=true).
        QGuiApplication::setDesktopFileName(QStringLiteral("quilvern"));
        // The wizard's window closed ends the run. Qt's own quit on the last
        // window closed is a request that can still be dropped: after a
        // Cancel during a transfer, on a busy machine, the window closed, the
        // page went on showing its message, and no quit ever came; the
        // wizard stayed running without a window. exit() cannot be dropped.
        QObject::connect(&application_, &QGuiApplication::lastWindowClosed, [] { QCoreApplication::exit(0); });
        window_ = std::make_unique<WizardWindow>(core, state);
        // Built: the bridge has the connection by now.
        sessionBus_.Wait();
        core.SetPage(*window_);
    }

    void Run() override
    {
        window_->ShowWindow();
        window_->FocusDefaultButton();
        QApplication::exec();
    }

private:
    SessionBusConnection sessionBus_;  // before the application object starts
    QApplication application_;
    std::unique_ptr<WizardWindow> window_;  // before the application object ends
};

}  // namespace

extern "C" WindowSession* QuilvernOpenWindow(int& argc, char** argv, WizardCore& core, const RecordingPage& state)
{
    InstallQtMessageFilter();
    PrepareWindowFont();
    return new QtWindowSession(argc, argv, core, state);
}

}  // namespace quilvern
