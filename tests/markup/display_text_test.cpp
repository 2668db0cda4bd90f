#include "display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayText, TellsUtf8FromOtherBytes)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII text, longer than one block of eight", true},
        {"1234567\xC3\xA4", true},             // a sequence across the end of a block
        {"12345678\xC3\xA4", true},            // one right after a block
        {"12345678\xC3", false},               // cut short after a block
        {"1234567\xE2\x82", false},            // cut short across a block
        {"12345678abcdefgh\xFF", false},       // a bad byte after two blocks
        {"\xF0\x9F\x98\x80 and more ASCII", true},
        {"\xC0\xAF", false},                   // overlong
        {"\xE0\x80\xAF", false},               // overlong
        {"\xED\xA0\x80", false},               // surrogate
        {"\xF4\x90\x80\x80", false},           // past U+10FFFF
        {"\xC3\xA4\x80", false},               // stray continuation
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
