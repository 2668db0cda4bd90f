/*
 * Reads integer texts by skipping leading spaces, choosing hexadecimal or decimal by the prefix,
 * and reporting failure as an empty optional, which ParseInteger turns into an exception.
 */
#include "text/integer_text.h"

#include "text/quoted_text.h"
#include "text/text_routines.h"
#include "text/translation.h"

namespace quilvern {

namespace {

std::optional<std::int32_t> ReadHex(std::string_view digits)
{
    // A prefix alone, such as "$" or "0x", is no number.
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
        // Checked after each digit, so value never grows large enough to overflow 64 bits, however
        // long the text.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    // Keeps the 32 bits as they are: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ReadDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // One above the positive limit is let through here, because "-2147483648" is valid;
        // without the sign, the check below refuses it.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> ReadIntegerText(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // A sign before a hexadecimal prefix is refused: "-$5" goes to ReadDecimal, which stops at
    // "$".
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') return ReadHex(text.substr(1));
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ReadHex(text.substr(2));
    return ReadDecimal(text);
}

// QuoteOutsideText shortens a text of more than 200 bytes, so the message stays fit for a message
// box.
NotAnIntegerError::NotAnIntegerError(std::string_view text)
    // Translators: %1 is the text that is not a number.
    : WholeMessageError(FillIn(Translate("'%1' is not a valid integer value"), {QuoteOutsideText(text)}))
{
}

std::int32_t ParseInteger(std::string_view text)
{
    if (auto value = ReadIntegerText(text)) return *value;
    throw NotAnIntegerError(text);
}

}  // namespace quilvern
