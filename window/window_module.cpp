#include "window/window_module.h"

#include "steps/recording_page.h"
#include "window/qt_messages.h"
#include "window/window_font.h"
#include "window/wizard_window.h"

#include <QApplication>

#include <memory>

namespace {

class QtWizardWindow final : public WizardWindow {
public:
    QtWizardWindow(int& argc, char** argv, WizardCore& core, const RecordingPage& state) : application_(argc, argv)
    {
        QApplication::setApplicationName(QStringLiteral("Quilvern"));
        form_ = std::make_unique<TForm1>(core, state);
        core.SetPage(*form_);
    }

    void Run() override
    {
        form_->show();
        form_->FocusDefaultButton();
        QApplication::exec();
    }

private:
    QApplication application_;
    std::unique_ptr<TForm1> form_;  // before the application object ends
};

}  // namespace

extern "C" WizardWindow* QuilvernOpenWindow(int& argc, char** argv, WizardCore& core, const RecordingPage& state)
{
    InstallQtMessageFilter();
    PrepareWizardFont();
    return new QtWizardWindow(argc, argv, core, state);
}
