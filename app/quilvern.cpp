// Quilvern: checks a program's published PAD file for a newer version and
// guides the user through downloading and saving the update.
#include "diagnostics.h"
#include "display_probe.h"
#include "own_executable.h"
#include "process_end.h"
#include "recording_page.h"
#include "run_record.h"
#include "temp_folder.h"
#include "usage_text.h"
#include "window_loader.h"
#include "wizard_core.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

void Print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// One line on stderr for a script: values from the PAD file are escaped.
void Report(const std::string& line)
{
    Print(stderr, "quilvern: " + EscapeForTerminal(line) + "\n");
}

// Without XDG_RUNTIME_DIR Qt makes a folder of its own under the shared
// temporary folder; the wizard's private folder serves instead.
void KeepQtRuntimeFolderPrivate()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return;
    std::string folder = GetTempFolder();
    if (folder.empty()) return;
    folder.pop_back();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    // The parameters are the wizard's own; Qt sees only the program name, so
    // that it acts on none of them (-style, -reverse, ...). Qt is loaded with
    // the window only, and filters its own messages from then on.
    StartInfo start;
    start.OwnExecutable = OwnExecutable(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) start.Parameters.emplace_back(argv[i]);
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("quilvern"), nullptr};

    switch (StartRequestOf(start.Parameters)) {
    case StartRequest::ShowUsage: Print(stdout, UsageText()); return 0;
    case StartRequest::ShowVersion: Print(stdout, VersionText()); return 0;
    case StartRequest::RunWizard: break;
    }

    // The first steps, and in silent mode the whole check, run before any
    // window exists: the window and the toolkit are made only when the
    // window must appear, and then show what the steps left (the window
    // writes the recorded dates in the user's format).
    RecordingPage recorder;
    WizardCore core(recorder, std::move(start));
    std::unique_ptr<WizardWindow> form;
    bool noDisplay = false;    // the window was due, but there is nothing to show it on
    bool noModule = false;     // ... or the window module could not be loaded
    auto openWindow = [&] {
        if (form || noDisplay) return;
        if (!DisplayAvailable(CurrentDisplayEnvironment())) {
            noDisplay = true;
            if (!Ini.Silent) {
                Report("no display to show the wizard on (DISPLAY and WAYLAND_DISPLAY are not set or cannot be "
                       "reached); use -s for a check without a window");
                ExitCode = 2;
                EndProcessNow();
            }
            return;
        }
        KeepQtRuntimeFolderPrivate();
        LoadedWindow loaded = OpenWindowModule(qtArgc, qtArgv, core, recorder);
        if (!loaded.Window) {
            // As without a display, and the loader says why.
            noDisplay = noModule = true;
            Report("the wizard's window cannot be loaded: " + loaded.Problem);
            if (!Ini.Silent) {
                ExitCode = 2;
                EndProcessNow();
            }
            return;
        }
        form = std::move(loaded.Window);
    };
    recorder.OnShowWindow = openWindow;
    // A silent check without a display tells the script what the error box
    // would have said.
    recorder.OnErrorBox = [&](const std::string& text) {
        if (!noDisplay) return;
        Report(text);
        ExitCode = 1;
        EndProcessNow();
    };

    core.FormCreate();
    // Once creation is done, the window is shown in any case.
    openWindow();
    if (!form) {
        if (WizardStep == 5)
            Report(Ini.AppName + ": version " + Ini.PadVersion + " is available (installed: " + Ini.Version +
                   "), download: " + Ini.DownloadUrl);
        else if (!noModule)
            Report("the wizard's window is due, but there is no display to show it on");
        ExitCode = 1;
        Diagnose("exit code 1");
        return ExitCode;
    }
    form->Run();
    Diagnose("exit code " + std::to_string(ExitCode));
    return ExitCode;
}
