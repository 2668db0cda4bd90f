#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

TEST(EscapeForTerminal, ControlsAndInvalidBytesBecomeEscapes)
{
    struct Case {
        std::string in, out;
    };
    // clang-format off
    const Case cases[] = {
        {"plain 1.2.3", "plain 1.2.3"},
        {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"},
        {"line\r\nnext\t", "line\\x0d\\x0anext\\x09"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\x5cslash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},              // valid UTF-8 stays
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},          // C1 CSI in UTF-8 form
        {"\x9b" "31m", "\\x9b31m"},                   // raw C1 byte
        {"caf\xe9", "caf\\xe9"},                      // Windows-1252, not UTF-8
        {"\xe2\x82", "\\xe2\\x82"},                   // cut sequence
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // surrogate
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(EscapeForTerminal(c.in), c.out) << c.in;
}

// A report keeps its lines and its own escapes; whatever control is left
// from outside text is escaped the same way.
TEST(EscapeReportForTerminal, LinesAndBackslashesStayControlsDoNot)
{
    EXPECT_EQ(EscapeReportForTerminal("a: \"x\\r\\n\"\nb: C:\\dir\n"), "a: \"x\\r\\n\"\nb: C:\\dir\n");
    EXPECT_EQ(EscapeReportForTerminal("pad\x1b]0;t\x07.xml\r\n\xc2\x9b\x7f\xe9\n"),
              "pad\\x1b]0;t\\x07.xml\\x0d\n\\xc2\\x9b\\x7f\\xe9\n");
}

}  // namespace
