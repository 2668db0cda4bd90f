#include "richtext/display_bound.h"

#include "text/display_text.h"
#include "text/text_routines.h"

namespace quilvern {

namespace {

std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

char32_t Decode(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return lead;
    char32_t code = lead & (0x7F >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i) code = (code << 6) | (sequence[i] & 0x3F);
    return code;
}

// Characters that take no room on a line of their own: controls, the
// combining marks of the scripts' own blocks, joiners, direction marks,
// variation selectors. A character left out here is counted, which only
// makes the cut earlier; the bound's margin (one character per pixel, the
// narrowest visible glyph being wider) absorbs the rest.
bool TakesNoWidth(char32_t c)
{
    struct Range {
        char32_t First, Last;
    };
    static constexpr Range ranges[] = {
        {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05C7},
        {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED},   {0x0E31, 0x0E3A},   {0x0E47, 0x0E4E},
        {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},   {0x2060, 0x206F},   {0x20D0, 0x20FF},
        {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF},
    };
    for (const Range& range : ranges) {
        if (c >= range.First && c <= range.Last) return true;
    }
    return false;
}

}  // namespace

std::string DisplayUtf8Within(std::string_view bytes, DisplayBound bound)
{
    const bool utf8 = IsValidUtf8(bytes);
    auto noWidth = [utf8](std::string_view character) {
        if (utf8) return TakesNoWidth(Decode(character));
        const auto c = static_cast<unsigned char>(character[0]);
        return c < 0x20 || c == 0x7F || c == 0xAD;
    };
    auto length = [&](std::size_t at) {
        return utf8 ? SequenceLength(static_cast<unsigned char>(bytes[at])) : std::size_t{1};
    };
    std::string kept;
    std::size_t at = 0;
    for (std::size_t line = 0; line < bound.Lines; ++line) {
        if (line > 0) kept += '\n';
        const std::size_t end = NextByte(bytes, at, '\n');
        std::size_t counted = 0;
        while (at < end && counted < bound.CharactersPerLine) {
            const std::string_view character = bytes.substr(at, length(at));
            if (!noWidth(character)) ++counted;
            kept += character;
            at += character.size();
        }
        // Marks of no width right after the last counted character belong
        // to it.
        while (at < end) {
            const std::string_view character = bytes.substr(at, length(at));
            if (!noWidth(character)) break;
            kept += character;
            at += character.size();
        }
        if (end == bytes.size()) break;
        at = end + 1;
    }
    return utf8 ? kept : Windows1252ToUtf8(kept);
}

}  // namespace quilvern
