#pragma once
// Everything the wizard knows during one run: the settings gathered, what the
// PAD file said, the folders in use, the step to run next and the exit code.
// The steps own one record for the run; nothing is saved between runs.
#include "settings/settings.h"
#include "steps/exit_code.h"
#include "text/shared_text.h"

#include <string>
#include <utility>
#include <vector>

namespace quilvern {

// The wizard's steps, in the order of a run that finds an update. A step
// names the one to run after it.
enum class Step {
    SettingsIntake = 0,
    Welcome = 1,
    VerifyConnection = 2,
    RetrievePad = 3,
    CompareVersions = 4,
    DownloadUpdate = 5,
    Instructions = 6,
    UpToDate = 7,
    FinishPage = 8,
    FinishPageShown = 10,  // the finish page is showing
    Closing = 11,          // the next Next (Finish) closes the window
};

struct RunRecord : Settings {
    bool Cancelled = false;   // the user pressed Cancel
    std::string PadVersion;   // Program_Version of the PAD file
    SharedText PadText;       // whole text of the downloaded PAD file; pages share its values
    std::string InfoUrl;      // the program's information page
    std::string DownloadUrl;  // address of the update file
    // Where the update is tried, in order: DownloadUrl, then the PAD
    // file's mirrors; each with the element that gave it.
    std::vector<std::pair<std::string, std::string>> DownloadAddresses;
    std::string CompanyUrl;      // the author's web site
    std::string SupportEmail;    // support e-mail address
    std::string RunFolder;       // the run's temporary folder, always ending in a separator
    std::string UpdateFileName;  // the file name DownloadUrl saves under
    std::string SaveFolder;      // folder the user chose for the update
    std::string PageText;        // the composed text of the instructions or thank-you page
    Step NextStep = Step::SettingsIntake;
    // The process exit code; the step or the check that ends the run sets it.
    quilvern::ExitCode ExitCode = quilvern::ExitCode::Done;
};

}  // namespace quilvern
