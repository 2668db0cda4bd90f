#include "tag_value.h"

#include "text_routines.h"

#include <algorithm>

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringAsciiCase(char x, char y)
{
    return LowerAscii(x) == LowerAscii(y);
}

}  // namespace

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view tag)
{
    if (tag.empty() || tag.size() > text.size()) return std::string_view::npos;
    const char first = LowerAscii(tag.front());
    const std::size_t lastStart = text.size() - tag.size();
    for (std::size_t at = 0; at <= lastStart; ++at) {
        if (LowerAscii(text[at]) != first) continue;
        if (std::equal(tag.begin() + 1, tag.end(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                       SameIgnoringAsciiCase)) {
            return at;
        }
    }
    return std::string_view::npos;
}

std::string ExtractTagValue(std::string_view text, std::string_view openTag, std::string_view closeTag)
{
    const std::size_t open = FindIgnoringAsciiCase(text, openTag);
    if (open == std::string_view::npos) return {};
    // The closing tag counts only after the opening tag.
    const std::string_view rest = text.substr(open + openTag.size());
    const std::size_t close = FindIgnoringAsciiCase(rest, closeTag);
    if (close == std::string_view::npos) return {};
    return std::string(TrimControl(rest.substr(0, close)));
}
