#include "text/hidden_characters.h"

#include "text/code_points.h"

#include <algorithm>

namespace quilvern {

namespace {

// The character at `at` when it is a hidden one, its bytes' length in
// length; 0 when it is none.
std::size_t HiddenAt(std::string_view text, std::size_t at)
{
    std::size_t next = at;
    const char32_t c = CodePointAt(text, next);
    const std::size_t length = next - at;
    // One byte from 0x80 up is no code point of its own.
    if (length == 1 && c >= 0x80) return 0;
    return IsHiddenCharacter(c) ? length : 0;
}

}  // namespace

bool IsHiddenCharacter(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
    if (c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
        return true;
    return (c >= 0x200b && c <= 0x200d) || c == 0x2060 || c == 0xfeff;
}

bool HoldsHiddenCharacters(std::string_view text)
{
    // Addresses and names from a PAD file run to megabytes: ASCII runs are
    // looked at byte by byte, without decoding.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t run = AsciiRunLength(text.substr(at));
        const std::string_view ascii = text.substr(at, run);
        if (std::any_of(ascii.begin(), ascii.end(), [](char c) { return c < 0x20 || c == 0x7f; })) return true;
        at += run;
        if (at == text.size()) break;
        if (HiddenAt(text, at) != 0) return true;
        CodePointAt(text, at);
    }
    return false;
}

std::string HiddenCharactersEscaped(std::string_view text)
{
    if (!HoldsHiddenCharacters(text)) return std::string(text);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = at;
        CodePointAt(text, next);
        const std::size_t hidden = HiddenAt(text, at);
        for (std::size_t i = at; i < next; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (hidden == 0) {
                shown += text[i];
                continue;
            }
            shown += '%';
            shown += hex[byte >> 4];
            shown += hex[byte & 0x0f];
        }
        at = next;
    }
    return shown;
}

}  // namespace quilvern
