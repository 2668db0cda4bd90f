/*
 * Builds the JSON form of a finished PadReport: one indented object and a closing newline. Members
 * are added one after another to an ordered json type, so the output keeps the order in which
 * FormatJson sets them. PAD values pass through Shown before they enter the object, and
 * WithoutRawControls rewrites the dumped text as the last step. An unreadable PAD file gets only
 * its source, status, strict flag and problem, and optional parts such as the comparison are
 * written only when the report holds them.
 */
#include "padcheck/report_format.h"

#include "text/display_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace quilvern {

namespace {

// JSON strings must be UTF-8: values go in as the wizard would show them.
std::string Shown(std::string_view bytes)
{
    return DisplayUtf8(bytes);
}

nlohmann::ordered_json SignatureJson(const SignatureCheck& check)
{
    const VerifyResult& result = check.Result;
    nlohmann::ordered_json out;
    out["signature"] = Shown(check.Signature);
    out["verified"] = static_cast<bool>(result);
    out["reason"] = ReasonName(result.Why);
    out["detail"] = Shown(result.Detail);
    out["signatureKeyId"] = result.KeyId;
    // Vouched for once the global signature held; null otherwise.
    const bool vouched = result.CommentVouched();
    // Wrapping the string in ordered_json gives both arms of the conditional one type, so nullptr
    // becomes JSON null and the member is present either way.
    out["trustedComment"] = vouched ? nlohmann::ordered_json(Shown(result.TrustedComment)) : nullptr;
    return out;
}

// The dump escapes C0 controls but writes DEL and the C1 controls
// (U+0080..U+009F) as they are, which a terminal showing the report could
// obey; as \u escapes they read back the same. Outside strings the dump
// holds only ASCII, so every such character is inside a string.
std::string WithoutRawControls(const std::string& dumped)
{
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto byte = static_cast<unsigned char>(dumped[i]);
        // 0x100 is above any byte value, so it serves as the mark for "nothing to escape here".
        unsigned int control = 0x100;
        if (byte == 0x7F) {
            control = byte;
        } else if (byte == 0xC2 && i + 1 < dumped.size() &&
                   (static_cast<unsigned char>(dumped[i + 1]) & 0xE0) == 0x80) {
            control = static_cast<unsigned char>(dumped[++i]);
        }
        if (control == 0x100) {
            out += dumped[i];
            continue;
        }
        // An escape takes six characters and the terminating null, which fits in eight.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", control);
        out += escaped;
    }
    return out;
}

}  // namespace

std::string FormatJson(const PadReport& report)
{
    nlohmann::ordered_json out;
    out["source"] = Shown(report.Source);
    out["status"] = report.Status;
    // With --strict: true when the warnings alone made the status 1.
    out["failedOnWarnings"] = report.FailedOnWarnings;
    out["problem"] = Shown(report.Problem);
    if (report.Status != PadUnreadable) {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (const NamedValue& value : ReadValues(report.Fields)) values[value.Element] = Shown(*value.Value);
        // The entry holds InfoUrl even when that came from the fallback. Blanking it keeps the
        // company's address from passing as the element's own value; assigning to an existing key
        // keeps its place in the order.
        if (report.InfoUrlFrom == "Company_WebSite_URL") values["Application_Info_URL"] = "";
        out["values"] = values;
        out["InfoUrl"] = Shown(report.Fields.InfoUrl);
        out["InfoUrlFrom"] = report.InfoUrlFrom;
        out["UpdateFileName"] = Shown(report.Fields.UpdateFileName);
        out["sizeShown"] = Shown(report.SizeShown);
        out["releaseDateShown"] = report.DateShown;
        out["releaseDateError"] = Shown(report.DateError);
        if (report.Installed) {
            nlohmann::ordered_json comparison;
            comparison["installed"] = Shown(*report.Installed);
            if (report.Verdict) {
                comparison["newer"] = report.Verdict->Newer;
                comparison["verdict"] = report.Verdict->Newer ? NewerVerdict : NotNewerVerdict;
                comparison["reason"] = report.Verdict->Reason;
            } else {
                // Without a verdict "newer" is null rather than false, and "verdict" and "reason"
                // are left out.
                comparison["newer"] = nullptr;
            }
            out["comparison"] = comparison;
        }
        if (report.Probe) {
            out["probe"] = {{"reached", report.Probe->Reached},
                            {"reason", Shown(report.Probe->Reason)},
                            {"size", report.Probe->Size ? nlohmann::ordered_json(*report.Probe->Size) : nullptr}};
            // Mirrors are written only along with a probe; with none asked the array is empty, not
            // absent.
            nlohmann::ordered_json mirrors = nlohmann::ordered_json::array();
            for (const auto& [element, answer] : report.MirrorProbes)
                mirrors.push_back({{"element", element},
                                   {"reached", answer.Reached},
                                   {"reason", Shown(answer.Reason)},
                                   {"size", answer.Size ? nlohmann::ordered_json(*answer.Size) : nullptr}});
            out["mirrorProbes"] = mirrors;
        }
        if (report.Signatures) {
            out["signatures"] = {{"keyId", report.Signatures->KeyId},
                                 {"pad", SignatureJson(report.Signatures->Pad)},
                                 {"update", report.Signatures->Update ? SignatureJson(*report.Signatures->Update)
                                                                      : nlohmann::ordered_json(nullptr)}};
        }
        nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
        for (const Warning& warning : report.Found) {
            warnings.push_back({{"line", warning.Line},
                                {"kind", warning.Kind},
                                {"element", warning.Element},
                                {"message", warning.Message}});
        }
        out["warnings"] = warnings;
    }
    // The replace handler puts U+FFFD for invalid UTF-8, where the default would throw; this
    // matters for strings not passed through Shown, such as warning messages. The controls are
    // escaped after the dump, because a backslash put in earlier would itself be escaped.
    return WithoutRawControls(out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) + "\n";
}

}  // namespace quilvern
