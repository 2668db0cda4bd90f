#include "text/code_points.h"

namespace quilvern {

char32_t CodePointAt(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length == 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        code = (code << 6) | (next & 0x3F);
    }
    at += length;
    return code;
}

bool HoldsNonEuropeanScripts(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // Everything below U+0590 is one or two bytes led by at most 0xD5.
        if (static_cast<unsigned char>(text[at]) < 0xD6) {
            ++at;
            continue;
        }
        const char32_t c = CodePointAt(text, at);
        const bool punctuationOrSymbol = (c >= 0x2000 && c <= 0x2BFF) || (c >= 0xFB00 && c <= 0xFB06);
        if (c >= 0x0590 && !punctuationOrSymbol) return true;
    }
    return false;
}

}  // namespace quilvern
