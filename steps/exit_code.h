#pragma once
// The wizard's exit codes: the only place they are defined. The help text,
// README.md, the manual page and the author's guide list every one of them
// with the meaning below (a test holds them to it).
#include "text/translation.h"

#include <cstdint>

namespace quilvern {

// The failures of a silent check are negative, as a Windows parent reads
// them; a POSIX parent reads them modulo 256 (ProcessStatus).
enum class ExitCode : int {
    // Done: up to date, the user finished or closed the wizard, or the
    // settings were incomplete.
    Done = 0,
    // Silent mode without a display: an update is available (one line on
    // standard error says which).
    UpdateAvailable = 1,
    // Not in silent mode, and no display to show the wizard on.
    NoDisplay = 2,
    // Silent mode: no private temporary folder could be made, or none could
    // take the run's files.
    NoTempFolder = 3,
    // Silent mode without a display: an error occurred that an error box
    // would have shown (its text on standard error).
    ErrorNotShown = 4,
    // Silent mode: no Internet connection (the PAD file and both probe
    // addresses failed).
    NoInternet = -2,
    // Silent mode: the PAD file is not available (or its signature fails).
    PadNotAvailable = -3,
    // Silent mode: the PAD file lacks the program version or the download
    // address.
    PadIncomplete = -4,
};

// The status a POSIX parent reads (WEXITSTATUS): 254 for NoInternet.
constexpr int ProcessStatus(ExitCode code)
{
    return static_cast<std::uint8_t>(static_cast<int>(code));
}

// Every code but Done ends the run where it is set: the step driver ends
// the process on it once its loop stops.
constexpr bool EndsRun(ExitCode code)
{
    return code != ExitCode::Done;
}

// Each code with the words every document gives as its meaning, and its
// lines in --help (translated there), in the order --help lists them.
struct ExitCodeMeaning {
    ExitCode Code;
    const char* Meaning;
    const char* HelpLines;
};

// Translators: an exit status and its meaning; the meaning starts in
// column 8 on every line.
inline constexpr ExitCodeMeaning ExitCodeMeanings[] = {
    {ExitCode::Done, "up to date",
     MessageId("  0    done, up to date, settings incomplete, or the user closed the wizard\n")},
    {ExitCode::UpdateAvailable, "an update is available",
     MessageId("  1    silent mode without a display: an update is available (printed on\n"
               "       standard error)\n")},
    {ExitCode::NoDisplay, "no display to show the wizard on",
     MessageId("  2    no display to show the wizard on (not in silent mode)\n")},
    {ExitCode::NoTempFolder, "no private temporary folder could be made",
     MessageId("  3    silent mode: no private temporary folder could be made\n")},
    {ExitCode::ErrorNotShown, "an error occurred",
     MessageId("  4    silent mode without a display: an error occurred (its message is\n"
               "       printed on standard error)\n")},
    {ExitCode::PadIncomplete, "version or the download address",
     MessageId("  252  silent mode: the PAD file lacks the version or the download address\n")},
    {ExitCode::PadNotAvailable, "the PAD file is not available",
     MessageId("  253  silent mode: the PAD file is not available\n")},
    {ExitCode::NoInternet, "no Internet connection", MessageId("  254  silent mode: no Internet connection\n")},
};

}  // namespace quilvern
