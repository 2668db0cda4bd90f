// Quilvern: checks a program's published PAD file for a newer version and
// guides the user through downloading and saving the update.
#include "app/usage_text.h"
#include "app/window_on_demand.h"
#include "files/own_executable.h"
#include "steps/diagnostics.h"
#include "steps/recording_page.h"
#include "steps/wizard_core.h"
#include "text/translation.h"

#include <cstdio>
#include <filesystem>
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

// The catalogues lie at the same place relative to the executable in the
// build tree as when installed (share/locale beside bin/).
#ifndef QUILVERN_LOCALE_FOLDER
#error "QUILVERN_LOCALE_FOLDER must name the catalogues' folder relative to the executable"
#endif

void StartUsersLanguage(const std::string& ownExecutable)
{
    // Nothing at all for English or the C locale.
    if (!TranslationWanted()) return;
    const std::string folder = FolderOf(ownExecutable);
    if (!folder.empty()) StartTranslation(folder + QUILVERN_LOCALE_FOLDER);
}

void Print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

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
    StartUsersLanguage(start.OwnExecutable);
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("quilvern"), nullptr};

    switch (StartRequestOf(start.Parameters)) {
    case StartRequest::ShowUsage: Print(stdout, UsageText()); return ProcessStatus(ExitCode::Done);
    case StartRequest::ShowVersion: Print(stdout, VersionText()); return ProcessStatus(ExitCode::Done);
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
    Diagnose("exit code " + std::to_string(static_cast<int>(core.Record().ExitCode)));
    return ProcessStatus(core.Record().ExitCode);
}
