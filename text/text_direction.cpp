/*
 * Classifies code points by fixed ranges and scans a text only as far as the first one that
 * settles the answer. Embedded takes its opening control from StartsRightToLeft, so a text without
 * any letter is embedded left to right.
 */
#include "text/text_direction.h"

#include "text/code_points.h"

namespace quilvern {

namespace {

bool IsRightToLeftLetter(char32_t c)
{
    // Arabic-Indic digits are numbers, not letters.
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return false;
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool IsLeftToRightLetter(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    // Combining marks, punctuation, symbols and the invisible controls have
    // no direction of their own.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0xFE00 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF20))
        return false;
    // Left to right is the default: Cyrillic and Han letters, for example, get this far and count
    // as such.
    return !IsRightToLeftLetter(c);
}

}  // namespace

bool HoldsRightToLeft(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // ASCII holds no right-to-left letter, so it is skipped without decoding. For other bytes
        // CodePointAt moves the position on, which is why the loop has no step of its own.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        if (IsRightToLeftLetter(CodePointAt(text, at))) return true;
    }
    return false;
}

bool StartsRightToLeft(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = CodePointAt(text, at);
        if (IsRightToLeftLetter(c)) return true;
        if (IsLeftToRightLetter(c)) return false;
    }
    return false;
}

std::string Embedded(std::string_view text)
{
    return (StartsRightToLeft(text) ? "\u202B" : "\u202A") + std::string(text) + "\u202C";
}

}  // namespace quilvern
