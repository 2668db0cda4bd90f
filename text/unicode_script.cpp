/*
 * Finds a character's script by binary search in a table of ranges, then judges a text by the set
 * of scripts it uses. MixesScripts keeps one bit per script, leaving out Common and Inherited, and
 * decides from that set alone, so the order and number of the letters do not matter. One script is
 * no mixture; beyond that only Latin and Han pass, together or joined by kana, Bopomofo or Hangul.
 */
#include "text/unicode_script.h"

#include "text/code_points.h"
#include "text/display_text.h"

#include <algorithm>
#include <bitset>
#include <iterator>

namespace quilvern {

namespace {

// First and Last both belong to the range. Entries must stay in ascending order without overlap,
// because ScriptOf examines only the last entry that starts at or before the code point.
struct ScriptRange {
    char32_t First;
    char32_t Last;
    Script Of;
};

// The blocks of the scripts that host names are written in, in order; the
// letters of a block are taken to be of its script.
constexpr ScriptRange Ranges[] = {
    {0x0041, 0x005A, Script::Latin},     {0x0061, 0x007A, Script::Latin},     {0x00AA, 0x00AA, Script::Latin},
    {0x00BA, 0x00BA, Script::Latin},     {0x00C0, 0x00D6, Script::Latin},     {0x00D8, 0x00F6, Script::Latin},
    {0x00F8, 0x02AF, Script::Latin},     {0x0300, 0x036F, Script::Inherited}, {0x0370, 0x03FF, Script::Greek},
    {0x0400, 0x052F, Script::Cyrillic},  {0x0530, 0x058F, Script::Armenian},  {0x0590, 0x05FF, Script::Hebrew},
    {0x0600, 0x06FF, Script::Arabic},    {0x0700, 0x074F, Script::Syriac},    {0x0750, 0x077F, Script::Arabic},
    {0x0780, 0x07BF, Script::Thaana},    {0x08A0, 0x08FF, Script::Arabic},    {0x0900, 0x097F, Script::Devanagari},
    {0x0980, 0x09FF, Script::Bengali},   {0x0A00, 0x0A7F, Script::Gurmukhi},  {0x0A80, 0x0AFF, Script::Gujarati},
    {0x0B00, 0x0B7F, Script::Oriya},     {0x0B80, 0x0BFF, Script::Tamil},     {0x0C00, 0x0C7F, Script::Telugu},
    {0x0C80, 0x0CFF, Script::Kannada},   {0x0D00, 0x0D7F, Script::Malayalam}, {0x0D80, 0x0DFF, Script::Sinhala},
    {0x0E00, 0x0E7F, Script::Thai},      {0x0E80, 0x0EFF, Script::Lao},       {0x0F00, 0x0FFF, Script::Tibetan},
    {0x1000, 0x109F, Script::Myanmar},   {0x10A0, 0x10FF, Script::Georgian},  {0x1100, 0x11FF, Script::Hangul},
    {0x1200, 0x139F, Script::Ethiopic},  {0x13A0, 0x13FF, Script::Cherokee},  {0x1780, 0x17FF, Script::Khmer},
    {0x1800, 0x18AF, Script::Mongolian}, {0x1AB0, 0x1AFF, Script::Inherited}, {0x1C80, 0x1C8F, Script::Cyrillic},
    {0x1C90, 0x1CBF, Script::Georgian},  {0x1DC0, 0x1DFF, Script::Inherited}, {0x1E00, 0x1EFF, Script::Latin},
    {0x1F00, 0x1FFF, Script::Greek},     {0x200C, 0x200D, Script::Inherited}, {0x20D0, 0x20FF, Script::Inherited},
    {0x2C60, 0x2C7F, Script::Latin},     {0x2D00, 0x2D2F, Script::Georgian},  {0x2DE0, 0x2DFF, Script::Cyrillic},
    {0x2E80, 0x2FDF, Script::Han},       {0x3005, 0x3005, Script::Han},       {0x3007, 0x3007, Script::Han},
    {0x3021, 0x3029, Script::Han},       {0x3041, 0x309F, Script::Hiragana},  {0x30A0, 0x30FF, Script::Katakana},
    {0x3105, 0x312F, Script::Bopomofo},  {0x3131, 0x318F, Script::Hangul},    {0x31A0, 0x31BF, Script::Bopomofo},
    {0x31F0, 0x31FF, Script::Katakana},  {0x3400, 0x4DBF, Script::Han},       {0x4E00, 0x9FFF, Script::Han},
    {0xA640, 0xA69F, Script::Cyrillic},  {0xA720, 0xA7FF, Script::Latin},     {0xA960, 0xA97F, Script::Hangul},
    {0xAB30, 0xAB6F, Script::Latin},     {0xAB70, 0xABBF, Script::Cherokee},  {0xAC00, 0xD7FF, Script::Hangul},
    {0xF900, 0xFAFF, Script::Han},       {0xFB00, 0xFB06, Script::Latin},     {0xFB1D, 0xFB4F, Script::Hebrew},
    {0xFB50, 0xFDFF, Script::Arabic},    {0xFE00, 0xFE0F, Script::Inherited}, {0xFE20, 0xFE2F, Script::Inherited},
    {0xFE70, 0xFEFF, Script::Arabic},    {0xFF21, 0xFF3A, Script::Latin},     {0xFF41, 0xFF5A, Script::Latin},
    {0xFF66, 0xFF9F, Script::Katakana},  {0xFFA0, 0xFFDC, Script::Hangul},    {0x20000, 0x3FFFF, Script::Han},
};

}  // namespace

Script ScriptOf(char32_t codePoint)
{
    // The search gives the first range that starts after the code point, so the one before it is
    // the sole candidate. For U+0416 that is 0400..052F, Cyrillic. For U+00D7 it is 00C0..00D6,
    // which ends too early, and the code point falls through to Common.
    const auto* range = std::upper_bound(std::begin(Ranges), std::end(Ranges), codePoint,
                                         [](char32_t code, const ScriptRange& r) { return code < r.First; });
    if (range != std::begin(Ranges) && codePoint <= std::prev(range)->Last) return std::prev(range)->Of;
    // Below U+0370 what is not a letter is common to all; above, letters of
    // unlisted scripts count as one script of their own.
    if (codePoint < 0x0370 || (codePoint >= 0x2000 && codePoint < 0x2E80) ||
        (codePoint >= 0x3000 && codePoint < 0x3040) || (codePoint >= 0xFF00 && codePoint < 0xFF66))
        return Script::Common;
    return Script::Other;
}

bool MixesScripts(std::string_view utf8Text)
{
    if (!IsValidUtf8(utf8Text)) return false;
    // Other is the last enumerator, so its value plus one makes room for every script. An
    // enumerator placed after it would have no bit, and set would throw.
    std::bitset<static_cast<std::size_t>(Script::Other) + 1> seen;
    for (std::size_t at = 0; at < utf8Text.size();) {
        const Script script = ScriptOf(CodePointAt(utf8Text, at));
        if (script != Script::Common && script != Script::Inherited) seen.set(static_cast<std::size_t>(script));
    }
    auto has = [&seen](Script script) { return seen.test(static_cast<std::size_t>(script)); };
    std::bitset<static_cast<std::size_t>(Script::Other) + 1> beyondLatinAndHan = seen;
    beyondLatinAndHan.reset(static_cast<std::size_t>(Script::Latin));
    beyondLatinAndHan.reset(static_cast<std::size_t>(Script::Han));
    // A text of digits and hyphens alone leaves the set empty and returns here, as does Latin with
    // Han, where nothing remains once those two are removed.
    if (seen.count() <= 1 || beyondLatinAndHan.none()) return false;
    // What remains must be the kana of Japanese, or Bopomofo, or Hangul alone.
    const std::size_t others = beyondLatinAndHan.count();
    // The remaining scripts must be exactly the kana present. Latin, Han, Hiragana and Katakana
    // leave 2 against 1 + 1, which is allowed; a Cyrillic letter more makes 3 against 2, a
    // mixture.
    if (has(Script::Hiragana) || has(Script::Katakana))
        return others !=
               static_cast<std::size_t>(has(Script::Hiragana)) + static_cast<std::size_t>(has(Script::Katakana));
    // Either one must be the only script left: Latin with Hangul leaves 1 and is allowed, while
    // Bopomofo beside Hangul leaves 2 and is a mixture.
    if (has(Script::Bopomofo) || has(Script::Hangul)) return others != 1;
    return true;
}

}  // namespace quilvern
