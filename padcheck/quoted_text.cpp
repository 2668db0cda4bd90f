#include "padcheck/quoted_text.h"

#include "text/display_text.h"

#include <cstdio>

namespace quilvern {

std::string Quoted(std::string_view bytes, std::size_t maxLength)
{
    const bool cut = bytes.size() > maxLength;
    std::size_t keep = cut ? maxLength : bytes.size();
    // Never cut through a UTF-8 sequence, or the cut text would show as
    // Windows-1252 although the value is UTF-8.
    for (int back = 0; cut && back < 3 && keep > 0 && (static_cast<unsigned char>(bytes[keep]) & 0xC0) == 0x80; ++back)
        --keep;
    const std::string shown = DisplayUtf8(bytes.substr(0, keep));
    std::string out = "\"";
    for (const char c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (code < 32 || code == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + (cut ? "...\"" : "\"");
}

}  // namespace quilvern
