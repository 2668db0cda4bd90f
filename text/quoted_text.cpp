#include "text/quoted_text.h"

#include "text/display_text.h"

#include <cstdio>

namespace quilvern {

std::size_t CutAtCharacter(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text.size();
    std::size_t cut = maxBytes;
    // Back over continuation bytes to the start of the character the cut falls in.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
    return cut;
}

std::string QuoteOutsideText(std::string_view text)
{
    if (text.size() <= QuotedTextLimit) return std::string(text);
    // Valid UTF-8 is the one text that display conversion leaves as it is.
    const std::string_view utf8Head = text.substr(0, CutAtCharacter(text, QuotedTextLimit));
    if (DisplayUtf8(utf8Head) == utf8Head) return std::string(utf8Head) + "\xE2\x80\xA6";
    return std::string(text.substr(0, QuotedTextLimit)) + "\x85";
}

std::string Quoted(std::string_view bytes, std::size_t maxLength)
{
    const bool cut = bytes.size() > maxLength;
    // Never cut through a UTF-8 sequence, or the cut text would show as
    // Windows-1252 although the value is UTF-8.
    const std::string shown = DisplayUtf8(bytes.substr(0, CutAtCharacter(bytes, maxLength)));
    std::string out = "\"";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        const auto code = static_cast<unsigned char>(c);
        // U+0080..U+009F, the C1 controls (some terminals obey them).
        const bool c1 = code == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0;
        if (c1) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\xC2\\x%02X", static_cast<unsigned char>(shown[++i]));
            out += escaped;
        } else if (c == '\r') {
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

std::string QuotedValue(std::string_view text, std::size_t maxBytes)
{
    const bool cut = text.size() > maxBytes;
    std::string quoted = std::string(1, '"').append(text.substr(0, CutAtCharacter(text, maxBytes))).append(1, '"');
    if (cut) quoted += "... (" + std::to_string(text.size()) + " bytes)";
    return quoted;
}

}  // namespace quilvern
