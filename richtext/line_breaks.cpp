/*
 * Decides for two neighbouring characters whether a line may end between them, without looking at
 * wider context. At least one must lie in the ideographic ranges; then two sorted tables can still
 * forbid the break, one by the character after it, the other by the character before it.
 */
#include "richtext/line_breaks.h"

#include <algorithm>
#include <iterator>

namespace quilvern {

namespace {

// Also true for kana and for punctuation in these blocks, such as U+3002, so the tables below must
// hold those marks back.
bool IsIdeographic(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF60) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Sorted, for a binary search.
constexpr char32_t NoLineStart[] = {
    U'!',      U'%',      U')',      U',',      U'.',      U':',      U';',      U'?',      U']',      U'}',
    U'\u2019', U'\u201D', U'\u2025', U'\u2026', U'\u3001', U'\u3002', U'\u3005', U'\u3009', U'\u300B', U'\u300D',
    U'\u300F', U'\u3011', U'\u3015', U'\u3017', U'\u3019', U'\u301C', U'\u303B', U'\u3041', U'\u3043', U'\u3045',
    U'\u3047', U'\u3049', U'\u3063', U'\u3083', U'\u3085', U'\u3087', U'\u308E', U'\u3095', U'\u3096', U'\u309D',
    U'\u309E', U'\u30A1', U'\u30A3', U'\u30A5', U'\u30A7', U'\u30A9', U'\u30C3', U'\u30E3', U'\u30E5', U'\u30E7',
    U'\u30EE', U'\u30F5', U'\u30F6', U'\u30FB', U'\u30FC', U'\u30FD', U'\u30FE', U'\uFF01', U'\uFF09', U'\uFF0C',
    U'\uFF0E', U'\uFF1A', U'\uFF1B', U'\uFF1F', U'\uFF3D', U'\uFF5D',
};

constexpr char32_t NoLineEnd[] = {
    U'(',      U'[',      U'{',      U'\u2018', U'\u201C', U'\u3008', U'\u300A', U'\u300C',
    U'\u300E', U'\u3010', U'\u3014', U'\u3016', U'\u3018', U'\uFF08', U'\uFF3B', U'\uFF5B',
};

// The binary search needs sorted tables; an entry added out of order stops the build here instead
// of being missed at run time.
static_assert(std::is_sorted(std::begin(NoLineStart), std::end(NoLineStart)));
static_assert(std::is_sorted(std::begin(NoLineEnd), std::end(NoLineEnd)));

template <std::size_t N> bool In(const char32_t (&sorted)[N], char32_t c)
{
    return std::binary_search(std::begin(sorted), std::end(sorted), c);
}

}  // namespace

bool LineMayBreakBetween(char32_t before, char32_t after)
{
    // Two ASCII characters always end here; ChunkReader::WordEnd relies on that when it skips runs
    // of ASCII.
    if (!IsIdeographic(before) && !IsIdeographic(after)) return false;
    // The small katakana of the Ainu extension never start a line either.
    if (after >= 0x31F0 && after <= 0x31FF) return false;
    return !In(NoLineStart, after) && !In(NoLineEnd, before);
}

}  // namespace quilvern
