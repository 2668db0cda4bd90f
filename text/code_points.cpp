/*
 * Decodes UTF-8 one character at a time and measures leading ASCII, working on the caller's bytes
 * without copying the text.
 */
#include "text/code_points.h"

#include <cstdint>
#include <cstring>

namespace quilvern {

// The position must be below text.size(), as the lead byte is read unchecked.
char32_t CodePointAt(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length == 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // The mask drops the length bits: for length 3, 0x7F >> 3 is 0x0F.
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

std::size_t AsciiRunLength(std::string_view text)
{
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + at, sizeof bytes);
        // The byte loop below finds the exact place, and also covers a tail under eight bytes.
        if (bytes & 0x8080808080808080ull) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

}  // namespace quilvern
