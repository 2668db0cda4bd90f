#include "app/window_on_demand.h"

#include "app/display_probe.h"
#include "app/toolkit_environment.h"
#include "app/window_loader.h"
#include "files/own_executable.h"
#include "steps/diagnostics.h"
#include "steps/process_end.h"
#include "text/terminal_text.h"
#include "text/translation.h"

#include <cstdio>
#include <cstdlib>
#include <string>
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

void ReportToScript(const std::string& line)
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
        CannotShow(Translate("no display to show the wizard on (DISPLAY and WAYLAND_DISPLAY are not set or cannot "
                             "be reached); use -s for a check without a window"),
                   !record_.Silent);
        return;
    }
    PrepareToolkitEnvironment(PrivateFolderOf(record_.RunFolder));
    LoadedWindow loaded = OpenWindowModule(argc_, argv_, core_, recorder_);
    if (!loaded.Session) {
        moduleMissing_ = true;
        // Translators: %1 says why, often in the system's words.
        CannotShow(FillIn(Translate("the wizard's window cannot be loaded: %1"), {loaded.Problem}), true);
        return;
    }
    session_ = std::move(loaded.Session);
}

void WindowOnDemand::ErrorBoxDue(const std::string& text)
{
    if (!cannotShow_) return;
    ReportToScript(text);
    // A status of its own, so that a script never reads it as "an update is
    // available".
    record_.ExitCode = ExitCode::ErrorNotShown;
    EndProcessNow(record_.ExitCode);
}

int WindowOnDemand::EndWithoutWindow()
{
    if (record_.NextStep == Step::DownloadUpdate)
        // Translators: one line for a script: %1 the program's name, %2 the
        // new version, %3 the installed one, %4 the download address.
        ReportToScript(FillIn(Translate("%1: version %2 is available (installed: %3), download: %4"),
                              {record_.AppName, record_.PadVersion, record_.Version, record_.DownloadUrl}));
    else if (!moduleMissing_)
        ReportToScript(Translate("the wizard's window is due, but there is no display to show it on"));
    record_.ExitCode = ExitCode::UpdateAvailable;
    Diagnose("exit code " + std::to_string(static_cast<int>(record_.ExitCode)));
    return ProcessStatus(record_.ExitCode);
}

void WindowOnDemand::CannotShow(const std::string& why, bool say)
{
    cannotShow_ = true;
    if (say) ReportToScript(why);
    if (record_.Silent) return;
    record_.ExitCode = ExitCode::NoDisplay;
    EndProcessNow(record_.ExitCode);
}

}  // namespace quilvern
