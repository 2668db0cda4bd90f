#include "version_compare.h"

#include "integer_text.h"
#include "text_routines.h"

#include <optional>
#include <string_view>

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
    case ';':
        return true;
    default:
        return false;
    }
}

// -1 is what an unreadable number used to stand for, so it never counts as
// a number here.
std::optional<std::int32_t> VersionNumber(const std::string& token)
{
    const auto value = ReadIntegerText(token);
    if (!value || *value == -1) return std::nullopt;
    return value;
}

// Negative: pad token older; positive: newer; zero: equal.
int CompareTokens(const std::string& a, std::string b)
{
    if (const auto padNumber = VersionNumber(a)) {
        if (const auto installedNumber = VersionNumber(b)) {
            if (*installedNumber < *padNumber) return 1;
            if (*padNumber < *installedNumber) return -1;
            return 0;
        }
    }
    // A shorter installed token is padded with spaces in front, but never
    // beyond eleven characters.
    while (b.size() < a.size()) {
        b.insert(b.begin(), ' ');
        if (b.size() > 10) break;
    }
    // std::string compares char as unsigned char, a proper prefix first.
    return a.compare(b);
}

}  // namespace

bool NextVersionToken(std::string& rest, std::string& token)
{
    token.clear();
    if (rest.empty()) return false;

    std::size_t start = 0;
    while (rest.size() - start > 1 && IsVersionDelimiter(rest[start])) ++start;

    std::size_t end = start;
    while (end < rest.size() && !IsVersionDelimiter(rest[end])) ++end;
    token.assign(rest, start, end - start);

    // Drop the token together with the one delimiter after it.
    rest.erase(0, end < rest.size() ? end + 1 : end);
    return !token.empty();
}

bool IsNewerVersion(std::string installed, std::string pad)
{
    if (TrimControl(pad) == TrimControl(installed)) return false;

    bool newer = false;
    std::string a;
    std::string b;
    while (NextVersionToken(pad, a)) {
        NextVersionToken(installed, b);
        if (a == b) continue;
        const int order = CompareTokens(a, b);
        if (order > 0) newer = true;
        else if (order < 0) break;
    }
    return newer;
}
