/*
 * Turns bytes of unknown encoding into UTF-8 for display. DisplayUtf8 keeps text that passes
 * IsValidUtf8 and sends the rest through Windows1252ToUtf8, which maps byte by byte and has a
 * result for each value. The decision covers the whole text, so a single invalid byte makes the
 * valid sequences around it be read as Windows-1252 too.
 */
#include "text/display_text.h"

#include <cstdint>
#include <cstring>

namespace quilvern {

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five undefined codes, shown as U+FFFD.
constexpr char32_t HighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, enough for the callers here, whose largest value is 0xFFFD; a code
// above 0xFFFF would need a fourth. 0x20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, most of any PAD text, eight bytes at a time.
        std::uint64_t eight = 0;
        // The memcpy reads eight bytes at any alignment; one set high bit sends the block to the
        // byte-wise part.
        while (i + sizeof eight <= bytes.size() &&
               (std::memcpy(&eight, bytes.data() + i, sizeof eight), (eight & 0x8080808080808080ull) == 0))
            i += sizeof eight;
        if (i >= bytes.size()) break;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Leads C0 and C1 could only begin overlong forms, so the range starts at C2 and the
            // check below can leave out length 2.
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string DisplayUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80 && c <= 0x9F) {
            const char32_t mapped = HighControls[c - 0x80];
            AppendUtf8(out, mapped ? mapped : 0xFFFD);
        } else {
            // Outside 0x80..0x9F the byte is its own code point: E9 becomes C3 A9.
            AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace quilvern
