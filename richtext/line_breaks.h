#pragma once
// Where a line may break without a space: Chinese and Japanese are written
// without spaces, so a line may end after any ideograph or kana, except
// that no line starts with a closing mark (、。」 …), a small kana or the
// prolonged sound mark, and none ends with an opening bracket.
#include <cstddef>
#include <string_view>

namespace quilvern {

bool LineMayBreakBetween(char32_t before, char32_t after);

// The code point of the UTF-8 text at `at`, and the position after it; a
// byte that starts no valid sequence counts as itself.
char32_t CodePointAt(std::string_view text, std::size_t& at);

}  // namespace quilvern
