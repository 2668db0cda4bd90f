#include "text/display_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

TEST(DisplayUtf8, ValidUtf8StaysOtherBytesReadAsWindows1252)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
    // clang-format off
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // UTF-8 as it is
        {"caf\xE9", "caf\xC3\xA9"},                        // Latin letters of Windows-1252
        {"\x80 \x93q\x94 \x9F", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8"},
        {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // undefined codes
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong "/" is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is no UTF-8
        {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},  // past U+10FFFF
        {"\xC3", "\xC3\x83"},                              // cut short
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(DisplayUtf8(c.bytes), c.shown) << c.bytes;
}

TEST(DisplayText, TellsUtf8FromOtherBytes)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII text, longer than one block of eight", true},
        {"1234567\xC3\xA4", true},        // a sequence across the end of a block
        {"12345678\xC3\xA4", true},       // one right after a block
        {"12345678\xC3", false},          // cut short after a block
        {"1234567\xE2\x82", false},       // cut short across a block
        {"12345678abcdefgh\xFF", false},  // a bad byte after two blocks
        {"\xF0\x9F\x98\x80 and more ASCII", true},
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xC3\xA4\x80", false},      // stray continuation
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(DisplayText, OtherBytesReadAsWindows1252)
{
    EXPECT_EQ(DisplayUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(DisplayUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(DisplayUtf8("\x80\x81 \x9F"), "\xE2\x82\xAC\xEF\xBF\xBD \xC5\xB8");
}

}  // namespace
