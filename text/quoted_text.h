#pragma once
// Error messages that quote outside input (a PAD value, a path) keep to a
// size a message box can show: at most 200 bytes of the input, then "…".
#include <cstddef>
#include <string>
#include <string_view>

namespace quilvern {

inline constexpr std::size_t QuotedTextLimit = 200;

// The text itself when it fits; otherwise its first 200 bytes (fewer when
// that would split a UTF-8 character) and "…", written in the text's own
// encoding: UTF-8 after UTF-8, Windows-1252 after anything else, so that the
// message reads the same way as the text.
std::string QuoteOutsideText(std::string_view text);

}  // namespace quilvern
