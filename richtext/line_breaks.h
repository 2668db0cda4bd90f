#pragma once
// Where a line may break without a space: Chinese and Japanese are written
// without spaces, so a line may end after any ideograph or kana, except
// that no line starts with a closing mark (、。」 …), a small kana or the
// prolonged sound mark, and none ends with an opening bracket.

namespace quilvern {

bool LineMayBreakBetween(char32_t before, char32_t after);

}  // namespace quilvern
