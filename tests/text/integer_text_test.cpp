/*
 * Checks the two ways to read a 32-bit integer from text: ReadIntegerText gives an empty optional
 * for text it refuses, ParseInteger throws NotAnIntegerError.
 */
#include "text/integer_text.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quilvern;

namespace {

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(IntegerText, ReadsDecimalAndHexadecimalForms)
{
    // Hexadecimal forms cover all 32 bits and wrap to negative, so $FFFFFFFF is -1, while decimal
    // 2147483648 is refused. Leading spaces are accepted, but not a tab, a trailing space or a
    // sign before $.
    const IntegerCase cases[] = {
        {"0", 0},
        {"1", 1},
        {" 7", 7},
        {"   -12", -12},
        {"+5", 5},
        {"02", 2},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$10", 16},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1", 1},
        {"0X0000000A", 10},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"yes", std::nullopt},
        {"7 ", std::nullopt},
        {"\t7", std::nullopt},
        {"1e3", std::nullopt},
        {"-$10", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"$G", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadIntegerText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(IntegerText, StrToIntRaisesTheConversionMessage)
{
    // A leading zero does not mean octal, where 9 would be no digit.
    EXPECT_EQ(ParseInteger(" 09"), 9);
    try {
        ParseInteger("12a");
        // Reached only when nothing was thrown; without it the test would then pass unnoticed.
        FAIL() << "no error raised";
    } catch (const NotAnIntegerError& error) {
        EXPECT_STREQ(error.what(), "'12a' is not a valid integer value");
    }
}

}  // namespace
