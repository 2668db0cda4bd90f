#pragma once
// The characters of UTF-8 text, one at a time, and which of them come from
// scripts beyond the European ones (Latin, Greek, Cyrillic, Armenian), whose
// letters a Latin font lacks.
#include <cstddef>
#include <string_view>

namespace quilvern {

// The code point at `at`, and `at` moved past it; a byte that starts no
// valid sequence counts as itself (a Windows-1252 letter, say).
char32_t CodePointAt(std::string_view text, std::size_t& at);

// True when the text holds a character of another script (Hebrew, Arabic,
// the Indic scripts, Thai, Chinese, Japanese ...); punctuation and symbols
// do not count.
bool HoldsNonEuropeanScripts(std::string_view text);

}  // namespace quilvern
