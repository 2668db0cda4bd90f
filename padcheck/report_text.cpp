/*
 * Builds the report as lines for a person to read. Report appends the sections in a fixed order,
 * from the source and status through values, comparison, probe and signatures to the warnings,
 * using small helpers for the lines that need a choice or an alignment. FormatText then escapes
 * the finished text as a whole, so Report's own result is not yet fit for a terminal. Sections
 * whose optional data is absent are left out, and an unreadable PAD file ends the report after its
 * first lines.
 */
#include "padcheck/report_format.h"

#include "messages/wizard_messages.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace quilvern {

namespace {

// The limit given to Quoted for PAD values and messages; the installed version has its own,
// shorter one.
constexpr std::size_t LongestShownValue = 2000;

// Words the status with its most specific cause. Several causes can hold at once, so the order of
// the tests decides which is named.
std::string StatusLine(const PadReport& report)
{
    switch (report.Status) {
    case WizardGoesOn: return "0 (the wizard offers the update or confirms the version)";
    case WizardStopsOnPad:
        if (report.FailedOnWarnings) return "1 (--strict: the wizard goes on, but there are warnings)";
        // Tested without looking at Problem, since CheckSignatures makes a failed PAD signature
        // the cause whatever was found before.
        if (report.Signatures && !report.Signatures->Pad.Result)
            return "1 (the PAD file's signature fails: the wizard takes the file as not available)";
        // CheckSignatures leaves Problem alone if the status was already 1, so a failed update
        // signature may not be the reason for it. Comparing Problem keeps this line from naming
        // the wrong cause; with another problem the general line below is used.
        if (report.Signatures && report.Signatures->Update && !report.Signatures->Update->Result &&
            report.Problem == messages::DownloadFailed)
            return "1 (the update's signature fails: the wizard deletes the download)";
        if (report.Probe && !report.Probe->Reached && report.Problem == messages::DownloadFailed)
            return "1 (the download of the update fails)";
        return "1 (the wizard stops on this PAD file)";
    default: return "2 (not read)";
    }
}

std::string Padded(std::string name)
{
    // Fills names to 24 columns but adds at least one space, so a longer name never touches its
    // value: "InfoUrl" gets 17 spaces, a name of 30 characters gets one.
    name.resize(std::max<std::size_t>(name.size() + 1, 24), ' ');
    return name;
}

std::string SignatureLines(const char* what, const SignatureCheck& check)
{
    const VerifyResult& result = check.Result;
    std::string out = std::string("  ") + what + " (" + check.Signature + "): ";
    out += result ? std::string("verified") : "fails: " + result.Describe();
    out += "\n";
    // The trusted comment is vouched for once the global signature held.
    if (result.CommentVouched())
        out += "    trusted comment " + Quoted(result.TrustedComment, LongestShownValue) + "\n";
    return out;
}

std::string Report(const PadReport& report)
{
    std::string out = "PAD file: " + report.Source + "\n";
    out += "Status: " + StatusLine(report) + "\n";
    if (report.Status == PadUnreadable)
        out += "Not read: " + report.Problem + "\n";
    else if (!report.Problem.empty())
        out += "The wizard says: " + Quoted(report.Problem, LongestShownValue) + "\n";
    if (report.Status == PadUnreadable) return out;

    // Application_Info_URL shows the wizard's InfoUrl; its own value is
    // told apart by InfoUrlFrom.
    out += "\nValues as the wizard reads them:\n";
    for (const NamedValue& value : ReadValues(report.Fields)) {
        std::string shown = Quoted(*value.Value, LongestShownValue);
        if (std::string_view(value.Element) == "Application_Info_URL") {
            // The address itself then appears on the InfoUrl line below, marked with the element
            // it came from.
            if (report.InfoUrlFrom == "Company_WebSite_URL") shown = "(none)";
        }
        out += "  " + Padded(value.Element) + shown + "\n";
    }
    out += "  " + Padded("InfoUrl") + Quoted(report.Fields.InfoUrl, LongestShownValue);
    if (!report.InfoUrlFrom.empty()) out += " (from " + report.InfoUrlFrom + ")";
    out += "\n";
    out += "  " + Padded("UpdateFileName") + Quoted(report.Fields.UpdateFileName, LongestShownValue) + "\n";
    out += "  " + Padded("File size shown") +
           (report.SizeShown.empty() ? std::string("(row left empty)") : Quoted(report.SizeShown, LongestShownValue)) +
           "\n";
    out += "  " + Padded("Release date shown");
    // The error is tested first, so that a date the wizard stops on is not reported as a row
    // merely left empty.
    if (!report.DateError.empty()) {
        out += "(error box) " + Quoted(report.DateError, LongestShownValue);
    } else if (report.DateShown.empty()) {
        out += "(row left empty)";
    } else {
        out += report.DateShown + " (in the user's short date format)";
    }
    out += "\n";

    // Installed is dereferenced here without a test: whoever sets Verdict must set Installed too.
    if (report.Verdict) {
        out += "\nInstalled " + Quoted(*report.Installed, 200) + ": " +
               (report.Verdict->Newer ? NewerVerdict : NotNewerVerdict) + "\n";
        for (const std::string& line : report.Verdict->Reason) out += "  " + line + "\n";
    } else if (report.Installed) {
        out += "\nInstalled " + Quoted(*report.Installed, 200) + ": no comparison, the wizard stops before it\n";
    }

    if (report.Probe) {
        out += "\nDownload address asked: ";
        if (!report.Probe->Reached)
            out += "fails: " + report.Probe->Reason;
        else if (report.Probe->Size)
            out += "answers, " + std::to_string(*report.Probe->Size) + " bytes";
        else
            out += "answers, no size given";
        out += "\n";
        for (const auto& [element, answer] : report.MirrorProbes) {
            out += "Mirror asked (" + element + "): ";
            if (!answer.Reached)
                out += "fails: " + answer.Reason;
            else if (answer.Size)
                out += "answers, " + std::to_string(*answer.Size) + " bytes";
            else
                out += "answers, no size given";
            out += "\n";
        }
    }

    if (report.Signatures) {
        out += "\nSignatures, checked with key id " + report.Signatures->KeyId + ":\n";
        out += SignatureLines("PAD file", report.Signatures->Pad);
        if (report.Signatures->Update) out += SignatureLines("update", *report.Signatures->Update);
    }

    // The count is written even when it is 0, so a report on a readable file ends with a definite
    // answer.
    out += "\nWarnings: " + std::to_string(report.Found.size()) + "\n";
    for (const Warning& warning : report.Found) {
        out += "  ";
        if (warning.Line > 0) out += "line " + std::to_string(warning.Line) + ": ";
        out += warning.Kind;
        if (!warning.Element.empty()) out += " (" + warning.Element + ")";
        out += ": " + warning.Message + "\n";
    }
    return out;
}

}  // namespace

std::string FormatText(const PadReport& report)
{
    // The source, reasons and addresses are outside text written as they
    // are: whatever control character they hold is escaped here.
    return EscapeReportForTerminal(Report(report));
}

}  // namespace quilvern
