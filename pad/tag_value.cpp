#include "pad/tag_value.h"

#include "text/text_routines.h"

#include <algorithm>

namespace quilvern {

namespace {

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringAsciiCase(char x, char y)
{
    return LowerCaseAscii(x) == LowerCaseAscii(y);
}

}  // namespace

// Byte search in which A to Z match a to z, the same result as searching a
// lower-cased copy for a lower-cased tag, without copying a PAD text for
// every tag. Candidates for the first byte are found with memchr (once per
// case of a letter), so a large value between tags costs a scan at memory
// speed. An empty tag counts as absent, so a degenerate tag never yields a
// value.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view tag)
{
    if (tag.empty() || tag.size() > text.size()) return std::string_view::npos;
    const char lower = LowerCaseAscii(tag.front());
    const char upper = UpperAscii(lower);
    const std::size_t lastStart = text.size() - tag.size();
    std::size_t nextLower = NextByte(text, 0, lower);
    std::size_t nextUpper = lower == upper ? nextLower : NextByte(text, 0, upper);
    for (;;) {
        const std::size_t at = std::min(nextLower, nextUpper);
        if (at > lastStart) return std::string_view::npos;
        if (std::equal(tag.begin() + 1, tag.end(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                       SameIgnoringAsciiCase)) {
            return at;
        }
        if (nextLower == at) nextLower = NextByte(text, at + 1, lower);
        if (lower == upper)
            nextUpper = nextLower;
        else if (nextUpper == at)
            nextUpper = NextByte(text, at + 1, upper);
    }
}

std::string_view ExtractTagValue(std::string_view text, std::string_view openTag, std::string_view closeTag)
{
    const std::size_t open = FindIgnoringAsciiCase(text, openTag);
    if (open == std::string_view::npos) return {};
    // The closing tag counts only after the opening tag.
    return ValueUntil(text.substr(open + openTag.size()), closeTag);
}

std::string_view ValueUntil(std::string_view afterOpenTag, std::string_view closeTag)
{
    const std::size_t close = FindIgnoringAsciiCase(afterOpenTag, closeTag);
    if (close == std::string_view::npos) return {};
    return TrimControl(afterOpenTag.substr(0, close));
}

bool TagAt(std::string_view text, std::size_t at, std::string_view tag)
{
    if (at > text.size() || text.size() - at < tag.size()) return false;
    return std::equal(tag.begin(), tag.end(), text.begin() + static_cast<std::ptrdiff_t>(at), SameIgnoringAsciiCase);
}

}  // namespace quilvern
