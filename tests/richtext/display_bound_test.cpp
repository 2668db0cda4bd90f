/*
 * Checks that cutting a value to a number of lines and of characters per line gives the text the
 * display conversion would show, as UTF-8. A table of small inputs pins the counting rules with
 * literal results. A second test compares the unbounded call with DisplayUtf8, and the last feeds
 * in megabytes to see that only the bounded part comes back.
 */
#include "richtext/display_bound.h"
#include "text/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace quilvern;

namespace {

constexpr std::size_t All = DisplayBound::Unbounded;

// The bound reads {lines, characters per line}: {2, All} limits only the lines, {All, 3} only the
// length of each.
struct BoundCase {
    const char* name;
    std::string bytes;
    DisplayBound bound;
    std::string shown;  // UTF-8
};

// Breaks separate lines, so n lines hold at most n - 1 of them: "\n\n\nx" bound to 3 lines keeps
// three empty lines, which is "\n\n".
TEST(DisplayBound, KeepsWhatTheBoundCanShow)
{
    // clang-format off
    const BoundCase cases[] = {
        {"short value whole", "1.2", {1, 250}, "1.2"},
        {"first lines", "a\nb\nc", {2, All}, "a\nb"},
        {"a final line break is a line", "a\n", {2, All}, "a\n"},
        {"a final line break past the bound", "a\n", {1, All}, "a"},
        {"empty lines count", "\n\n\nx", {3, All}, "\n\n"},
        {"no lines", "abc", {0, All}, ""},
        {"each line cut on its own", "abcdef\nxy\nuvwxyz", {All, 3}, "abc\nxy\nuvw"},
        {"CR LF pairs stay whole when the line does", "ab\r\ncd", {All, 3}, "ab\r\ncd"},
        {"UTF-8 sequences never split", "\xC3\xA4\xC3\xB6\xC3\xBC", {1, 2}, "\xC3\xA4\xC3\xB6"},
        {"four-byte sequence counts once", "\xF0\x9F\x98\x80xy", {1, 2}, "\xF0\x9F\x98\x80x"},
        {"combining marks ride on their letter", "e\xCC\x81" "e\xCC\x81" "e", {1, 2}, "e\xCC\x81" "e\xCC\x81"},
        {"zero-width space not counted", "a\xE2\x80\x8B" "b" "c", {1, 2}, "a\xE2\x80\x8B" "b"},
        {"controls not counted", "\ta\tb", {1, 1}, "\ta\t"},
        // One bad byte anywhere makes the whole value Windows-1252, also
        // when the cut leaves only valid UTF-8.
        {"reading chosen for the whole value", "\xC3\xA4" "bc\n\xFF", {1, All}, "\xC3\x83\xC2\xA4" "bc"},
        {"Windows-1252 counts bytes", "\xE4\xE4\xE4", {1, 2}, "\xC3\xA4\xC3\xA4"},
        {"Windows-1252 high controls are characters", "\x80\x80\x80", {1, 2}, "\xE2\x82\xAC\xE2\x82\xAC"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayUtf8Within(c.bytes, c.bound), c.shown) << c.name;
    }
}

TEST(DisplayBound, UnboundedIsTheDisplayConversion)
{
    for (const std::string bytes : {"", "plain", "a\r\nb\n", "\xC3\xA4", "\xE4 caf\xE9", "\xF0\x9F\x98\x80", "\xC3"}) {
        // The expected side is computed, so this pins agreement between the two functions, not the
        // text itself.
        EXPECT_EQ(DisplayUtf8Within(bytes, {}), DisplayUtf8(bytes)) << bytes;
    }
    // A value not found in a PAD text is a view without data.
    EXPECT_EQ(DisplayUtf8Within(std::string_view(), {}), "");
    EXPECT_EQ(DisplayUtf8Within(std::string_view(), {2, 10}), "");
}

TEST(DisplayBound, HugeValuesShrinkToTheBound)
{
    const std::string oneLine(16 * 1024 * 1024, 'x');
    EXPECT_EQ(DisplayUtf8Within(oneLine, {All, 250}), std::string(250, 'x'));
    std::string manyLines;
    for (int i = 0; i < 1000000; ++i) manyLines += "line\r\n";
    const std::string shown = DisplayUtf8Within(manyLines, {5, 1000});
    // Five lines keep four line feeds; the cut falls just before the fifth, so the carriage return
    // ahead of it stays.
    EXPECT_EQ(shown, "line\r\nline\r\nline\r\nline\r\nline\r");
}

}  // namespace
