#include "padcheck/version_reason.h"

#include "padcheck/quoted_text.h"
#include "text/integer_text.h"
#include "text/text_routines.h"
#include "version/version_compare.h"

#include <string_view>

namespace quilvern {

namespace {

// How the comparison takes a pair: an integer text of value -1 counts as
// text there.
bool ReadsAsNumber(std::string_view token)
{
    const auto value = ReadIntegerText(token);
    return value && *value != -1;
}

std::string Shown(std::string_view token)
{
    return token.empty() ? "(none)" : Quoted(token, 40);
}

}  // namespace

VersionVerdict ExplainVersion(const std::string& installed, const std::string& pad)
{
    VersionVerdict verdict;
    verdict.Newer = IsNewerVersion(installed, pad);
    if (TrimControl(installed) == TrimControl(pad)) {
        verdict.Reason.emplace_back("the two versions are the same text once trimmed");
        return verdict;
    }
    std::string_view padRest = pad;
    std::string_view installedRest = installed;
    std::string_view a;
    std::string_view b;
    for (int position = 1; NextVersionToken(padRest, a); ++position) {
        if (!NextVersionToken(installedRest, b)) b = {};
        const std::string head = "token " + std::to_string(position) + ": PAD " + Shown(a) + ", installed " + Shown(b);
        if (a == b) {
            verdict.Reason.push_back(head + ": the same");
            continue;
        }
        const char* how = ReadsAsNumber(a) && ReadsAsNumber(b)
                              ? "as numbers"
                              : "as text, the installed token padded in front with spaces to the PAD token's length";
        // One token on each side: the comparison of the whole texts reduces
        // to this pair.
        const std::string padToken(a);
        const std::string installedToken(b);
        if (IsNewerVersion(installedToken, padToken)) {
            verdict.Reason.push_back(head + ": compared " + how + ", the PAD token is greater: newer");
            return verdict;
        }
        if (IsNewerVersion(padToken, installedToken)) {
            verdict.Reason.push_back(head + ": compared " + how + ", the PAD token is smaller: not newer");
            return verdict;
        }
        verdict.Reason.push_back(head + ": equal " + how);
    }
    verdict.Reason.emplace_back("the PAD version has no more tokens, so nothing made it greater: not newer");
    return verdict;
}

}  // namespace quilvern
