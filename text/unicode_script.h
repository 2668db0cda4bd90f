#pragma once
// The writing system of a character, as far as telling look-alike host
// names apart needs it.
#include <string_view>

namespace quilvern {

enum class Script {
    Common,     // digits, punctuation, symbols: go with any script
    Inherited,  // combining marks, joiners: take the script of what they follow
    Latin,
    Greek,
    Cyrillic,
    Armenian,
    Hebrew,
    Arabic,
    Syriac,
    Thaana,
    Devanagari,
    Bengali,
    Gurmukhi,
    Gujarati,
    Oriya,
    Tamil,
    Telugu,
    Kannada,
    Malayalam,
    Sinhala,
    Thai,
    Lao,
    Tibetan,
    Myanmar,
    Georgian,
    Hangul,
    Ethiopic,
    Cherokee,
    Khmer,
    Mongolian,
    Hiragana,
    Katakana,
    Bopomofo,
    Han,
    Other,  // a letter of a script not listed here
};

Script ScriptOf(char32_t codePoint);

// Whether a UTF-8 text (one label of a host name) mixes letters of several
// scripts, as look-alike names do ("pаypal" with a Cyrillic "а"). The
// mixtures a language writes are allowed: Latin with Han and Hiragana or
// Katakana (Japanese), with Han and Bopomofo (Chinese), with Han and Hangul
// (Korean). Text that is not UTF-8 mixes nothing.
bool MixesScripts(std::string_view utf8Text);

}  // namespace quilvern
