/*
 * Runs the version comparison with a callback that writes one line for each step, so the
 * explanation follows the same walk that gives the verdict. Texts that are equal after trimming
 * skip the walk and leave Newer false. The callback also records whether the last compared step
 * found a difference, which decides if a closing line is needed.
 */
#include "padcheck/version_reason.h"

#include "text/quoted_text.h"
#include "text/text_routines.h"
#include "version/version_compare.h"

#include <string_view>

namespace quilvern {

namespace {

std::string Shown(std::string_view token)
{
    return token.empty() ? "(none)" : Quoted(token, 40);
}

}  // namespace

VersionVerdict ExplainVersion(const std::string& installed, const std::string& pad)
{
    VersionVerdict verdict;
    if (TrimControl(installed) == TrimControl(pad)) {
        verdict.Reason.emplace_back("the two versions are the same text once trimmed");
        return verdict;
    }
    int position = 0;
    bool decided = false;
    verdict.Newer = CompareVersions(installed, pad, [&](const VersionStep& step) {
        const std::string head = "token " + std::to_string(++position) + ": PAD " + Shown(step.PadToken) +
                                 ", installed " + Shown(step.InstalledToken);
        if (step.SameText) {
            verdict.Reason.push_back(head + ": the same");
            return;
        }
        // In the text case, installed "9" against PAD "10b" is compared as two spaces and "9".
        const char* how = step.AsNumbers
                              ? "as numbers"
                              : "as text, the installed token padded in front with spaces to the PAD token's length";
        decided = step.Order != 0;
        if (step.Order > 0)
            verdict.Reason.push_back(head + ": compared " + how + ", the PAD token is greater: newer");
        else if (step.Order < 0)
            verdict.Reason.push_back(head + ": compared " + how + ", the PAD token is smaller: not newer");
        else
            verdict.Reason.push_back(head + ": equal " + how);
    });
    // Reached when the last compared step found no difference or none was compared; without this
    // line the list would give no cause for the verdict.
    if (!decided)
        verdict.Reason.emplace_back("the PAD version has no more tokens, so nothing made it greater: not newer");
    return verdict;
}

}  // namespace quilvern
