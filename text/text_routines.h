#pragma once
// Small byte-wise text routines. Texts are 8-bit strings taken as they are:
// lower-casing touches only A to Z, trimming removes codes 0 to 32.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quilvern {

// The one lower-casing of the wizard: A to Z become a to z, every other
// byte stays as it is.
constexpr char LowerCaseAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCaseAscii(std::string_view text);

// Where the first byte `c` at or after `from` is, or the text's size when
// there is none. Found with memchr, and inline: PAD tags and markup are
// searched for this way in texts of megabytes.
inline std::size_t NextByte(std::string_view text, std::size_t from, char c)
{
    // An empty view may have no data at all, which memchr must not see.
    if (from >= text.size()) return text.size();
    const void* hit = std::memchr(text.data() + from, static_cast<unsigned char>(c), text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
}

// Removes every character of code 0 to 32 from both ends.
std::string_view TrimControl(std::string_view text);

// The part of text after the last occurrence of character; the whole text
// when it does not occur; empty when the text ends with it.
std::string TextAfterLast(std::string_view text, char character);

// text, then ": " and detail when there is a detail: a reason and what
// caused it, for a diagnostic line.
std::string WithDetail(std::string text, std::string_view detail);

// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c);

// The text with each "%" and two hexadecimal digits as the byte they name;
// a "%" without two digits stays as it is.
std::string PercentDecoded(std::string_view text);

}  // namespace quilvern
