#include "app/window_on_demand.h"

#include "app/display_probe.h"
#include "app/window_loader.h"
#include "files/own_executable.h"
#include "steps/diagnostics.h"
#include "steps/process_end.h"
#include "steps/toolkit_environment.h"
#include "text/terminal_text.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quilvern {

namespace {

// The private folder holds this run's folder, so it was found already.
std::string PrivateFolderOf(const std::string& runFolder)
{
    if (runFolder.empty()) return {};
    return FolderOf(runFolder.substr(0, runFolder.size() - 1));
}

}  // namespace

void Report(const std::string& line)
{
    const std::string shown = "quilvern: " + EscapeForTerminal(line) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

WindowOnDemand::WindowOnDemand(int& argc, char** argv, WizardCore& core, RecordingPage& recorder)
    : argc_(argc), argv_(argv), core_(core), recorder_(recorder), record_(core.Record())
{
}

void WindowOnDemand::Open()
{
    if (session_ || cannotShow_) return;
    if (!DisplayAvailable(CurrentDisplayEnvironment())) {
        CannotShow("no display to show the wizard on (DISPLAY and WAYLAND_DISPLAY are not set or cannot be "
                   "reached); use -s for a check without a window",
                   !record_.Silent);
        return;
    }
    PrepareToolkitEnvironment(PrivateFolderOf(record_.TempFolder));
    LoadedWindow loaded = OpenWindowModule(argc_, argv_, core_, recorder_);
    if (!loaded.Session) {
        moduleMissing_ = true;
        CannotShow("the wizard's window cannot be loaded: " + loaded.Problem, true);
        return;
    }
    session_ = std::move(loaded.Session);
}

void WindowOnDemand::ErrorBoxDue(const std::string& text)
{
    if (!cannotShow_) return;
    Report(text);
    record_.ExitCode = 1;
    EndProcessNow(record_.ExitCode);
}

int WindowOnDemand::EndWithoutWindow()
{
    if (record_.NextStep == Step::DownloadUpdate)
        Report(record_.AppName + ": version " + record_.PadVersion + " is available (installed: " + record_.Version +
               "), download: " + record_.DownloadUrl);
    else if (!moduleMissing_)
        Report("the wizard's window is due, but there is no display to show it on");
    record_.ExitCode = 1;
    Diagnose("exit code 1");
    return record_.ExitCode;
}

void WindowOnDemand::CannotShow(const std::string& why, bool say)
{
    cannotShow_ = true;
    if (say) Report(why);
    if (record_.Silent) return;
    record_.ExitCode = 2;
    EndProcessNow(record_.ExitCode);
}

}  // namespace quilvern
