#include "version/version_compare.h"

#include "text/integer_text.h"
#include "text/text_routines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quilvern {

namespace {

bool IsVersionDelimiter(char c)
{
    switch (c) {
    case ' ':
    case '"':
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';': return true;
    default: return false;
    }
}

// The version rule counts a token whose value is -1 as text, not as a
// number: "1.-1" against "1.0" is decided by the characters.
std::optional<std::int32_t> VersionNumber(std::string_view token)
{
    const auto value = ReadIntegerText(token);
    if (!value || *value == -1) return std::nullopt;
    return value;
}

// Number of spaces put in front of the installed token b before it is
// compared with the PAD token a: one at a time while b is shorter than a,
// stopping once b has grown beyond ten characters.
std::size_t PaddingBefore(std::size_t aSize, std::size_t bSize)
{
    if (bSize >= aSize) return 0;
    if (bSize > 9) return 1;
    return std::min(aSize, std::size_t{11}) - bSize;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Negative: pad token older; positive: newer; zero: equal.
int CompareTokens(std::string_view a, std::string_view b)
{
    if (const auto padNumber = VersionNumber(a)) {
        if (const auto installedNumber = VersionNumber(b)) {
            if (*installedNumber < *padNumber) return 1;
            if (*padNumber < *installedNumber) return -1;
            return 0;
        }
    }
    // Compare a with the padded b without building it: first the spaces,
    // then b itself. The padding never outgrows a, so a covers the spaces.
    const std::size_t padding = PaddingBefore(a.size(), b.size());
    for (std::size_t i = 0; i < padding; ++i) {
        if (a[i] != ' ') return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(' ') ? -1 : 1;
    }
    // string_view compares char as unsigned char, a proper prefix first.
    return Sign(a.substr(padding).compare(b));
}

}  // namespace

bool NextVersionToken(std::string_view& rest, std::string_view& token)
{
    token = {};
    if (rest.empty()) return false;

    std::size_t start = 0;
    while (rest.size() - start > 1 && IsVersionDelimiter(rest[start])) ++start;

    std::size_t end = start;
    while (end < rest.size() && !IsVersionDelimiter(rest[end])) ++end;
    token = rest.substr(start, end - start);

    // Drop the token together with the one delimiter after it.
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    return !token.empty();
}

bool NextVersionToken(std::string& rest, std::string& token)
{
    std::string_view restView(rest);
    std::string_view tokenView;
    const bool found = NextVersionToken(restView, tokenView);
    token.assign(tokenView);
    // What is left is a suffix of rest, so cutting the front keeps it.
    rest.erase(0, rest.size() - restView.size());
    return found;
}

bool CompareVersions(std::string_view installed, std::string_view pad,
                     const std::function<void(const VersionStep&)>& onStep)
{
    if (TrimControl(pad) == TrimControl(installed)) return false;

    std::string_view padRest = pad;
    std::string_view installedRest = installed;
    VersionStep step;
    while (NextVersionToken(padRest, step.PadToken)) {
        NextVersionToken(installedRest, step.InstalledToken);
        step.SameText = step.PadToken == step.InstalledToken;
        step.AsNumbers = !step.SameText && VersionNumber(step.PadToken) && VersionNumber(step.InstalledToken);
        step.Order = step.SameText ? 0 : CompareTokens(step.PadToken, step.InstalledToken);
        if (onStep) onStep(step);
        // The first pair that differs decides: a greater PAD token makes it
        // newer whatever follows, a smaller one ends the comparison.
        if (step.Order != 0) return step.Order > 0;
    }
    return false;
}

bool IsNewerVersion(const std::string& installed, const std::string& pad)
{
    return CompareVersions(installed, pad);
}

}  // namespace quilvern
