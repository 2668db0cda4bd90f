#pragma once
// The one reader of integer texts shared by the settings (Silent), the PAD
// release date and the version comparison, so all three agree on what an
// integer is: leading spaces, then an optionally signed decimal number in the
// signed 32-bit range, or an unsigned hexadecimal number of up to 32 bits
// introduced by "$", "x", "X", "0x" or "0X"; nothing may follow the digits.
#include "text/whole_message_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

// Hexadecimal values above 0x7FFFFFFF wrap into the negative range, as a
// 32-bit integer holds them.
std::optional<std::int32_t> ReadIntegerText(std::string_view text);

// The conversion error raised for a text that is not an integer; its message
// reads "'<text>' is not a valid integer value", the text kept whole.
class NotAnIntegerError : public WholeMessageError {
public:
    explicit NotAnIntegerError(std::string_view text);
};

// Like ReadIntegerText, but raises NotAnIntegerError for a non-integer.
std::int32_t ParseInteger(std::string_view text);

}  // namespace quilvern
