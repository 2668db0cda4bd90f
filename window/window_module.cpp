#include "window/window_module.h"

#include "steps/recording_page.h"
#include "window/qt_messages.h"
#include "window/window_font.h"
#include "window/window_language.h"
#include "window/wizard_window.h"

#include <QApplication>

#include <memory>

namespace quilvern {

namespace {

class QtWindowSession final : public WindowSession {
public:
    QtWindowSession(int& argc, char** argv, WizardCore& core, const RecordingPage& state) : application_(argc, argv)
    {
        QApplication::setApplicationName(QStringLiteral("Quilvern"));
        UseUsersLanguageInQt();
        // Docks and Wayland compositors find the name and icon through the
        // desktop file (installed with NoDisplay=true).
        QGuiApplication::setDesktopFileName(QStringLiteral("quilvern"));
        window_ = std::make_unique<WizardWindow>(core, state);
        core.SetPage(*window_);
    }

    void Run() override
    {
        window_->ShowWindow();
        window_->FocusDefaultButton();
        QApplication::exec();
    }

private:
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
