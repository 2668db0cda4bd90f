// Version tokens and comparison on arbitrary bytes. The input holds the
// installed and the PAD version text, separated by the first NUL byte (or
// split in half when there is none).
#include "text/integer_text.h"
#include "text/text_routines.h"
#include "version/version_compare.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quilvern;

namespace {

// Traps instead of using assert, so a failed condition also stops the fuzzer in builds with
// NDEBUG.
void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

constexpr std::string_view Delimiters(" \"(),.:;");

// Maximal runs of non-delimiters, which the tokeniser must yield in order.
std::vector<std::string> ReferenceTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(Delimiters, at)) != std::string_view::npos) {
        // For the last token the search gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find_first_of(Delimiters, at), text.size());
        tokens.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// The plain form of the comparison: tokens cut off the front of copies,
// the installed token padded by inserting spaces. Slow on long texts, but
// simple enough to trust, so the fast comparison must agree with it.
namespace reference {

// Cuts the next token and the one delimiter after it off the front of rest: "1.2" gives "1" and
// leaves "2". The skip stops at the last character, so ".." gives an empty token, empties rest and
// returns false.
bool NextToken(std::string& rest, std::string& token)
{
    token.clear();
    if (rest.empty()) return false;
    std::size_t start = 0;
    while (rest.size() - start > 1 && Delimiters.find(rest[start]) != std::string_view::npos) ++start;
    std::size_t end = start;
    while (end < rest.size() && Delimiters.find(rest[end]) == std::string_view::npos) ++end;
    token.assign(rest, start, end - start);
    rest.erase(0, end < rest.size() ? end + 1 : end);
    return !token.empty();
}

// A token reading as -1 counts as no number and is compared as text.
std::optional<std::int32_t> Number(const std::string& token)
{
    const auto value = ReadIntegerText(token);
    if (!value || *value == -1) return std::nullopt;
    return value;
}

// Here a is the PAD token and b the installed one; a positive result means the PAD token is newer.
int CompareTokens(const std::string& a, std::string b)
{
    if (const auto padNumber = Number(a)) {
        if (const auto installedNumber = Number(b)) {
            if (*installedNumber < *padNumber) return 1;
            if (*padNumber < *installedNumber) return -1;
            return 0;
        }
    }
    // Right-aligns the shorter installed token: "9b" against "10b" becomes " 9b", which sorts
    // lower. Padding stops once b exceeds 10 characters, however long a is.
    while (b.size() < a.size()) {
        b.insert(b.begin(), ' ');
        if (b.size() > 10) break;
    }
    return a.compare(b);
}

// The PAD tokens drive the loop, so extra installed tokens are ignored. The first lower PAD token
// ends it but keeps an earlier win: PAD "2.0" against installed "1.5" is newer, since 2 beats 1
// before 0 loses to 5.
bool IsNewer(std::string installed, std::string pad)
{
    if (TrimControl(pad) == TrimControl(installed)) return false;
    bool newer = false;
    std::string a;
    std::string b;
    while (NextToken(pad, a)) {
        NextToken(installed, b);
        if (a == b) continue;
        const int order = CompareTokens(a, b);
        if (order > 0)
            newer = true;
        else if (order < 0)
            break;
    }
    return newer;
}

}  // namespace reference

// Runs both overloads and the reference in step, comparing token and remainder after each call.
void CheckTokens(const std::string& text)
{
    std::string rest = text;
    std::string token;
    std::string_view restView(text);
    std::string_view tokenView;
    std::string referenceRest = text;
    std::string referenceToken;
    std::vector<std::string> tokens;
    for (;;) {
        const std::size_t before = rest.size();
        const bool found = NextVersionToken(rest, token);
        Check(NextVersionToken(restView, tokenView) == found);
        Check(tokenView == token && restView == rest);
        Check(reference::NextToken(referenceRest, referenceToken) == found);
        Check(referenceToken == token && referenceRest == rest);
        // Every call on non-empty text must consume something, or callers' loops would not end.
        if (before > 0)
            Check(rest.size() < before);
        else
            Check(!found && rest.empty());
        Check(found == !token.empty());
        Check(token.find_first_of(Delimiters) == std::string::npos);
        if (!found) break;
        tokens.push_back(token);
    }
    Check(rest.empty());
    // The direct scan would expose tokens lost by stopping too early.
    Check(tokens == ReferenceTokens(text));
}

// The throwing and the optional form must accept the same texts with equal values.
void CheckInteger(std::string_view text)
{
    const auto value = ReadIntegerText(text);
    bool raised = false;
    try {
        const std::int32_t converted = ParseInteger(text);
        Check(value && converted == *value);
    } catch (const NotAnIntegerError&) {
        raised = true;
    }
    Check(raised == !value);
    if (value) Check(ReadIntegerText(std::to_string(*value)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    // Without a NUL both parts meet at size / 2 and no byte is lost; with one, padStart skips it.
    // This also sets split, so it must precede the use below.
    const std::size_t padStart = split == std::string_view::npos ? (split = size / 2) : split + 1;
    const std::string installed(input.substr(0, split));
    const std::string pad(input.substr(padStart));

    Check(IsNewerVersion(installed, pad) == reference::IsNewer(installed, pad));
    Check(IsNewerVersion(pad, installed) == reference::IsNewer(pad, installed));
    Check(!IsNewerVersion(installed, installed));
    Check(!IsNewerVersion(pad, pad));
    // Tab, CR and LF are not delimiters and would stay in the tokens, so this holds through the
    // trimmed comparison.
    Check(!IsNewerVersion(pad, " \t" + pad + "\r\n"));

    CheckTokens(installed);
    CheckTokens(pad);
    CheckInteger(installed);
    CheckInteger(pad);
    return 0;
}
