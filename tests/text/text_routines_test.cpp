#include "text/text_routines.h"

#include <gtest/gtest.h>

using namespace quilvern;

namespace {

TEST(TextRoutines, LowerCaseTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(LowerCaseAscii("Program_VERSION \xC4\xE9Z[@"), "program_version \xC4\xE9z[@");
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const char expected = code >= 'A' && code <= 'Z' ? static_cast<char>(code + 32) : c;
        EXPECT_EQ(LowerCaseAscii(c), expected) << code;
    }
}

TEST(TextRoutines, TrimRemovesCodesUpToSpace)
{
    EXPECT_EQ(TrimControl(std::string_view("\r\n\t\f \x01value with  spaces\x1f \r\n")), "value with  spaces");
    EXPECT_EQ(TrimControl(std::string_view("\x7f"
                                           "x\xA0")),
              "\x7f"
              "x\xA0");
    EXPECT_EQ(TrimControl(std::string_view(" \t ")), "");
    EXPECT_EQ(TrimControl(std::string_view("a\0", 2)), "a");
}

TEST(TextRoutines, TextAfterLast)
{
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"http://host.invalid/path/setup.exe", "setup.exe"},
        {"http://host.invalid/path/", ""},
        {"setup.exe", "setup.exe"},
        {"", ""},
        {"/", ""},
        {"a/b?c=d/e", "e"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextAfterLast(c.text, '/'), c.expected) << c.text;
}

TEST(TextRoutines, WithDetailAddsOnlyADetailThereIs)
{
    EXPECT_EQ(WithDetail("timed out", "no byte for 60 s"), "timed out: no byte for 60 s");
    EXPECT_EQ(WithDetail("timed out", ""), "timed out");
}

}  // namespace
