#include "display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayUtf8, ValidUtf8StaysOtherBytesReadAsWindows1252)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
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
    for (const auto& c : cases) EXPECT_EQ(DisplayUtf8(c.bytes), c.shown) << c.bytes;
}

}  // namespace
