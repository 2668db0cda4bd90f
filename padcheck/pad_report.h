#pragma once
// Everything the check tells an author about one PAD text: the values as the
// wizard extracts them, what it would show, its verdict, the warnings, and
// the exit status.
#include "pad/pad_fields.h"
#include "padcheck/probe_check.h"
#include "padcheck/signature_result.h"
#include "padcheck/version_reason.h"
#include "padcheck/warning.h"
#include "text/shared_text.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilvern {

enum PadCheckStatus : int {
    WizardGoesOn = 0,      // the wizard offers the update or confirms the version
    WizardStopsOnPad = 1,  // lacks essential information, an error box, or a signature fails
    PadUnreadable = 2,     // the file cannot be read or fetched
};

struct PadReport {
    std::string Source;  // the file or address as given
    int Status = WizardGoesOn;
    std::string Problem;      // what the wizard (or the check) says when Status is not 0
    SharedText Text;          // the PAD text, which Fields are views into
    PadFieldValues Fields;    // exactly as the wizard extracts them
    std::string InfoUrlFrom;  // the element InfoUrl came from, "" when empty
    std::string SizeShown;    // the file size row, "" when it stays empty
    std::string DateShown;    // the release date as year-month-day, "" when none
    std::string DateError;    // the wizard's error box text for a bad date
    std::optional<std::string> Installed;
    std::optional<VersionVerdict> Verdict;
    std::optional<ProbeAnswer> Probe;  // the download address's answer, when it was asked
    // Each mirror's answer with its element, in the order the wizard tries
    // them, when the download address was asked.
    std::vector<std::pair<std::string, ProbeAnswer>> MirrorProbes;
    std::optional<SignatureReport> Signatures;  // with --key
    Warnings Found;
    bool FailedOnWarnings = false;  // --strict made the status 1 for the warnings alone
};

// Asks a download address for its headers; empty: the address is not asked.
using DownloadProbe = std::function<ProbeAnswer(const std::string& address)>;

// A download address that fails makes the status 1 where it was 0 unless a
// mirror answers: every user the update is offered to would otherwise meet
// the wizard's download error.
PadReport CheckPadText(std::string source, SharedText padText, const std::optional<std::string>& installed,
                       const DownloadProbe& probe = {});

// A report for a source that gave no text; reason says why.
PadReport UnreadablePad(std::string source, std::string reason);

// For release scripts (--strict): any warning makes a status of 0 one of 1.
void FailOnWarnings(PadReport& report);

}  // namespace quilvern
