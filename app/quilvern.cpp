// Quilvern: checks a program's published PAD file for a newer version and
// guides the user through downloading and saving the update.
#include "Unit1.h"
#include "own_executable.h"
#include "recording_page.h"
#include "run_record.h"
#include "wizard_core.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace {

std::string OwnExecutable(const char* programName)
{
    std::string own = OwnExecutablePath();
    if (!own.empty() || programName == nullptr) return own;
    // Without /proc: the name the program was started by, when it is a path.
    const std::string name = programName;
    if (name.find('/') == std::string::npos) return {};
    std::error_code error;
    const auto full = std::filesystem::absolute(name, error);
    return error ? name : full.string();
}

}  // namespace

int main(int argc, char** argv)
{
    // The parameters are the wizard's own; Qt sees only the program name, so
    // that it acts on none of them (-style, -reverse, ...).
    StartInfo start;
    start.OwnExecutable = OwnExecutable(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) start.Parameters.emplace_back(argv[i]);
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("quilvern"), nullptr};

    // The first steps, and in silent mode the whole check, run before any
    // window exists: the window and the toolkit are made only when the
    // window must appear, and then show what the steps left.
    RecordingPage recorder(ShortDateText);
    WizardCore core(recorder, std::move(start));
    std::optional<QApplication> application;
    std::unique_ptr<TForm1> form;
    auto openWindow = [&] {
        if (form) return;
        application.emplace(qtArgc, qtArgv);
        QApplication::setApplicationName(QStringLiteral("Quilvern"));
        form = std::make_unique<TForm1>(core, recorder);
        core.SetPage(*form);
    };
    recorder.OnShowWindow = openWindow;

    core.FormCreate();
    // Once creation is done, the window is shown in any case.
    openWindow();
    form->show();
    QApplication::exec();
    return ExitCode;
}
