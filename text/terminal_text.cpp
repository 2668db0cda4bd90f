/*
 * Walks the text once, copying printable ASCII and whole valid UTF-8 sequences other than C1
 * controls, and writing the remaining bytes as \x and two hex digits. Both public functions run
 * this one loop; the report form differs only in letting line feeds and backslashes through.
 */
#include "text/terminal_text.h"

namespace quilvern {

namespace {

void AppendEscaped(std::string& out, unsigned char byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0f];
}

// Length of the valid UTF-8 sequence starting at text[i], 0 when invalid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned int code = 0;
    if (byte >= 0xc2 && byte <= 0xdf) {
        length = 2;
        code = byte & 0x1fu;
    } else if (byte >= 0xe0 && byte <= 0xef) {
        length = 3;
        code = byte & 0x0fu;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
        length = 4;
        code = byte & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (next & 0x3fu);
    }
    // The lead byte ranges already shut out two-byte overlong forms. Longer ones pass the bit
    // checks: E0 80 80 decodes to 0, below 0x800, and is refused here.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff) return 0;
    return length;
}

std::string Escape(std::string_view text, bool report)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            // Tabs and carriage returns are not in this exception, so they are escaped in both
            // modes.
            const bool kept = report && (byte == '\n' || byte == '\\');
            if (!kept && (byte < 0x20 || byte == 0x7f || byte == '\\'))
                AppendEscaped(out, byte);
            else
                out += static_cast<char>(byte);
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, i);
        // U+0080..U+009F are the C1 controls, which some terminals obey.
        const bool c1 = length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0 || c1) {
            // Only this one byte is used up. After the C2 of C2 9B the next turn meets 9B, which
            // cannot start a sequence, so the pair becomes \xc2\x9b.
            AppendEscaped(out, byte);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text)
{
    return Escape(text, false);
}

std::string EscapeReportForTerminal(std::string_view text)
{
    return Escape(text, true);
}

}  // namespace quilvern
