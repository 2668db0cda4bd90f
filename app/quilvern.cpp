// Quilvern: checks a program's published PAD file for a newer version and
// guides the user through downloading and saving the update.
#include "app/display_probe.h"
#include "app/usage_text.h"
#include "app/window_loader.h"
#include "files/own_executable.h"
#include "steps/diagnostics.h"
#include "steps/process_end.h"
#include "steps/recording_page.h"
#include "steps/wizard_core.h"
#include "text/terminal_text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace quilvern {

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
void KeepQtRuntimeFolderPrivate(const std::string& runFolder)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return;
    // The private folder holds this run's folder, so it was found already.
    if (runFolder.empty()) return;
    std::string folder = FolderOf(runFolder.substr(0, runFolder.size() - 1));
    if (folder.empty()) return;
    folder.pop_back();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

// Makes the window when the steps first ask for it. Where it cannot be
// shown (no display, or the window module will not load), a silent check
// tells the script on stderr instead; an interactive run ends with 2.
class WindowOnDemand {
public:
    WindowOnDemand(int& argc, char** argv, WizardCore& core, RecordingPage& recorder)
        : argc_(argc), argv_(argv), core_(core), record_(core.Record()), recorder_(recorder)
    {
    }

    void Open()
    {
        if (session_ || cannotShow_) return;
        if (!DisplayAvailable(CurrentDisplayEnvironment())) {
            CannotShow("no display to show the wizard on (DISPLAY and WAYLAND_DISPLAY are not set or cannot be "
                       "reached); use -s for a check without a window",
                       !record_.Silent);
            return;
        }
        KeepQtRuntimeFolderPrivate(record_.TempFolder);
        LoadedWindow loaded = OpenWindowModule(argc_, argv_, core_, recorder_);
        if (!loaded.Session) {
            moduleMissing_ = true;
            CannotShow("the wizard's window cannot be loaded: " + loaded.Problem, true);
            return;
        }
        session_ = std::move(loaded.Session);
    }

    // What the error box would have said, when there is no window for it.
    void ErrorBoxDue(const std::string& text)
    {
        if (!cannotShow_) return;
        Report(text);
        record_.ExitCode = 1;
        EndProcessNow(record_.ExitCode);
    }

    WindowSession* Session() const { return session_.get(); }

    // The steps left a window due that cannot be shown: what a script is told.
    int EndWithoutWindow()
    {
        if (record_.NextStep == Step::DownloadUpdate)
            Report(record_.AppName + ": version " + record_.PadVersion +
                   " is available (installed: " + record_.Version + "), download: " + record_.DownloadUrl);
        else if (!moduleMissing_)
            Report("the wizard's window is due, but there is no display to show it on");
        record_.ExitCode = 1;
        Diagnose("exit code 1");
        return record_.ExitCode;
    }

private:
    void CannotShow(const std::string& why, bool say)
    {
        cannotShow_ = true;
        if (say) Report(why);
        if (record_.Silent) return;
        record_.ExitCode = 2;
        EndProcessNow(record_.ExitCode);
    }

    int& argc_;
    char** argv_;
    WizardCore& core_;
    RunRecord& record_;
    RecordingPage& recorder_;
    std::unique_ptr<WindowSession> session_;
    bool cannotShow_ = false;
    bool moduleMissing_ = false;
};

}  // namespace

}  // namespace quilvern

int main(int argc, char** argv)
{
    using namespace quilvern;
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
    WindowOnDemand window(qtArgc, qtArgv, core, recorder);
    recorder.OnShowWindow = [&window] { window.Open(); };
    recorder.OnErrorBox = [&window](const std::string& text) { window.ErrorBoxDue(text); };

    core.Start();
    // Once creation is done, the window is shown in any case.
    window.Open();
    if (!window.Session()) return window.EndWithoutWindow();
    window.Session()->Run();
    Diagnose("exit code " + std::to_string(core.Record().ExitCode));
    return core.Record().ExitCode;
}
