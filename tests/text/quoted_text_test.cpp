#include "text/quoted_text.h"

#include "text/integer_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

const std::string Ellipsis = "\xE2\x80\xA6";

TEST(QuoteOutsideText, ShortTextsStayWholeLongOnesAreCutAt200Bytes)
{
    struct Case {
        std::string text, quoted;
    };
    const std::string e2 = "\xC3\xA9";  // é in UTF-8
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"9th", "9th"},
        {std::string(200, 'a'), std::string(200, 'a')},
        {std::string(201, 'a'), std::string(200, 'a') + Ellipsis},
        // A UTF-8 character across the cut goes whole to the far side.
        {std::string(199, 'a') + e2 + "zz", std::string(199, 'a') + Ellipsis},
        {std::string(198, 'a') + e2 + "zz", std::string(198, 'a') + e2 + Ellipsis},
        // A 4-byte character across the cut: three bytes back to its start.
        {std::string(197, 'a') + "\xF0\x9F\x98\x80" + "zz", std::string(197, 'a') + Ellipsis},
        // Windows-1252 text ends with that encoding's ellipsis.
        {std::string(150, 'a') + "\xE9" + std::string(100, 'b'), std::string(150, 'a') + "\xE9" + std::string(49, 'b') + "\x85"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(QuoteOutsideText(c.text), c.quoted) << c.text.size();
}

TEST(QuoteOutsideText, TheConversionErrorQuotesAtMost200Bytes)
{
    const std::string huge = "<img src=\"/dev/zero\">" + std::string(1 << 20, 'x');
    const NotAnIntegerError error(huge);
    EXPECT_EQ(std::string(error.what()), "'" + huge.substr(0, 200) + Ellipsis + "' is not a valid integer value");
}

// The check tool's report: the display form, with every control escaped,
// the C1 controls (U+0080..U+009F) too.
TEST(Quoted, ControlsAreWrittenAsEscapes)
{
    struct Case {
        std::string bytes, quoted;
    };
    const Case cases[] = {
        {"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        {"\x1b[2J\x7f", "\"\\x1B[2J\\x7F\""},
        {"\xC2\x9B"
         "2J \xC2\x9D"
         "0;t",
         "\"\\xC2\\x9B2J \\xC2\\x9D0;t\""},
        {"\xC2\xA0no break", "\"\xC2\xA0no break\""},  // U+00A0 is no control
        {"Caf\xE9", "\"Caf\xC3\xA9\""},                // Windows-1252, shown as the wizard shows it
        {"\x9D", "\"\xEF\xBF\xBD\""},                  // undefined in Windows-1252: U+FFFD, no control
    };
    for (const auto& c : cases) EXPECT_EQ(Quoted(c.bytes), c.quoted) << c.bytes;
}

TEST(QuotedValue, LongValuesAreCutWithTheirLength)
{
    EXPECT_EQ(QuotedValue("2.1"), "\"2.1\"");
    EXPECT_EQ(QuotedValue(std::string(300, 'x'), 4), "\"xxxx\"... (300 bytes)");
}

}  // namespace
