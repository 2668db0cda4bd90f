#pragma once
// Which way a text runs, for the window's right-to-left languages and for
// values that mix scripts: a name in Arabic inside an English sentence, an
// address inside an Arabic one.
#include <string>
#include <string_view>

namespace quilvern {

// True when the UTF-8 text holds a letter of a right-to-left script
// (Hebrew, Arabic, Syriac, Thaana, N'Ko and their kin).
bool HoldsRightToLeft(std::string_view text);

// True when the first letter with a direction of its own is written right
// to left; false for a text without one (digits and punctuation).
bool StartsRightToLeft(std::string_view text);

// The text embedded in its own direction (LRE or RLE ... PDF), so that it
// is shown as a whole, in its own order, whatever runs around it. The
// controls are embeddings rather than isolates because the window's font has
// them: they add no fallback font and no line height.
std::string Embedded(std::string_view text);

}  // namespace quilvern
