/*
 * Builds the report on one PAD text, from extracted fields to exit status. CheckPadText settles
 * the status from the date, version and address first, then lets the element scan, the value
 * checks and the optional probe add warnings to one shared sink. A failed probe can only worsen a
 * status that was still good. UnreadablePad makes the report when there is no text, and
 * FailOnWarnings is applied to a finished report.
 */
#include "padcheck/pad_report.h"

#include "messages/error_message.h"
#include "messages/wizard_messages.h"
#include "pad/tag_value.h"
#include "padcheck/element_scan.h"
#include "padcheck/read_values.h"
#include "padcheck/value_checks.h"
#include "text/integer_text.h"
#include "text/quoted_text.h"

#include <map>

namespace quilvern {

PadReport CheckPadText(std::string source, SharedText text, const std::optional<std::string>& installed,
                       const DownloadProbe& probe)
{
    PadReport report;
    report.Source = std::move(source);
    report.Text = std::move(text);
    // The view is taken from report.Text, after the move, because the fields extracted below point
    // into that text and go out with the report.
    const std::string_view padText = report.Text.View();
    report.Fields = ExtractPadFields(padText);
    const PadFieldValues& fields = report.Fields;

    // InfoUrl alone does not tell which element it came from, so the element is looked up again;
    // if it is empty, the company's address was used.
    const bool ownInfo = !ExtractTagValue(padText, "<Application_Info_URL>", "</Application_Info_URL>").empty();
    if (!fields.InfoUrl.empty()) report.InfoUrlFrom = ownInfo ? "Application_Info_URL" : "Company_WebSite_URL";
    if (!fields.FileSizeK.empty()) report.SizeShown = std::string(fields.FileSizeK) + " KB";

    // The wizard converts the date before it looks at version and address,
    // so a bad date shows its error box even then.
    bool dateFailed = false;
    try {
        if (const auto date = ReleaseDate(fields)) report.DateShown = IsoDateText(*date);
    } catch (const NotAnIntegerError& error) {
        report.DateError = ErrorBoxText(error.Message());
        dateFailed = true;
    }

    // The date comes first here too: a PAD text with a bad date and no version reports the date's
    // error.
    if (dateFailed) {
        report.Status = WizardStopsOnPad;
        report.Problem = report.DateError;
    } else if (fields.ProgramVersion.empty() || fields.DownloadUrl.empty()) {
        report.Status = WizardStopsOnPad;
        report.Problem = messages::PadLacksInformation;
    } else if (installed) {
        report.Verdict = ExplainVersion(*installed, std::string(fields.ProgramVersion));
    }
    report.Installed = installed;

    WarningSink sink(padText);
    std::map<std::string, std::size_t, std::less<>> offsets;
    // ScanElement adds its warnings and also gives the offset, so this loop must run before
    // offsetOf is used.
    for (const NamedValue& value : ReadValues(fields))
        offsets[value.Element] = ScanElement(padText, value.Element, sink);
    const auto offsetOf = [&offsets](std::string_view element) {
        const auto it = offsets.find(element);
        return it == offsets.end() ? WarningSink::NoOffset : it->second;
    };
    // Without an info address, a warning about it still needs an element to name.
    CheckValues(fields, report.InfoUrlFrom.empty() ? "Application_Info_URL" : report.InfoUrlFrom, offsetOf, sink);
    if (probe && !fields.DownloadUrl.empty()) {
        report.Probe = probe(std::string(fields.DownloadUrl));
        CheckProbeAnswer(*report.Probe, fields, ExtractTagValue(padText, "<File_Size_Bytes>", "</File_Size_Bytes>"),
                         offsetOf("Primary_Download_URL"), sink);
        bool anyReached = report.Probe->Reached;
        for (const DownloadAddress& mirror : DownloadAddresses(fields)) {
            // The address already asked above is not asked a second time.
            if (mirror.Address == fields.DownloadUrl) continue;
            ProbeAnswer answer = probe(std::string(mirror.Address));
            if (!answer.Reached)
                sink.Add("mirror-fails", mirror.Element, offsetOf(mirror.Element),
                         "the mirror " + Quoted(mirror.Address) + " fails: " + answer.Reason);
            anyReached = anyReached || answer.Reached;
            // The answer is moved away here, so its reason and outcome are read before.
            report.MirrorProbes.emplace_back(mirror.Element, std::move(answer));
        }
        // A problem found earlier keeps its own text, as only a status of 0 is changed.
        if (!anyReached && report.Status == WizardGoesOn) {
            report.Status = WizardStopsOnPad;
            report.Problem = messages::DownloadFailed;
        }
    }
    if (padText.find('\0') != std::string_view::npos)
        sink.Add("not-text", "", WarningSink::NoOffset, "the file holds NUL bytes: it is not a text file");
    report.Found = sink.Finish();
    return report;
}

PadReport UnreadablePad(std::string source, std::string reason)
{
    PadReport report;
    report.Source = std::move(source);
    report.Status = PadUnreadable;
    report.Problem = std::move(reason);
    return report;
}

void FailOnWarnings(PadReport& report)
{
    // Problem stays empty in this case; FailedOnWarnings tells why the status is 1.
    if (report.Status != WizardGoesOn || report.Found.empty()) return;
    report.Status = WizardStopsOnPad;
    report.FailedOnWarnings = true;
}

}  // namespace quilvern
