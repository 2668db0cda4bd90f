/*
 * Checks how parsed link markup is broken into lines, measured and searched for links. A
 * LinkMarkupDocument supplies the elements, LayOutElements places them within a width, and the
 * resulting layout is read through ShownText, Height, LinkAt and LinkBox. The measurer is passed
 * in, so plain byte counts replace real fonts and the expected positions can be worked out by
 * hand.
 */
#include "link_layout.h"
#include "link_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Line n covers y from 10n up to 10n + 9, which the link positions further down rely on.
constexpr int LineHeight = 10;

// Every byte one unit wide, whatever the style.
int OneUnitEach(std::string_view text, TextStyle) { return static_cast<int>(text.size()); }

// Some tests pass a temporary document and read the layout after it is gone, so a layout must not
// refer back into the document.
LinkLayout LayOut(const LinkMarkupDocument& document, int width, const MeasureText& measure = OneUnitEach)
{
    return LayOutElements(document.Elements(), width, measure, LineHeight);
}

std::string Shown(std::string_view markup, int width) { return LayOut(LinkMarkupDocument(markup), width).ShownText(); }

TEST(WelcomeText, StoredLineBreaksAddNothing)
{
    const std::vector<std::string> pieces = {
        "<b>Welcome to the Quilvern update wizard.</b>",
        "<p>",
        "This wizard has been designed to help you update <dynamic> to the latest release. ",
        "Update information will be retrieved from the online PAD file for <dynamic>.",
        "<p>",
        "The Portable Application Description, or PAD for short, is a data set that is used by shareware "
        "authors to disseminate information to anyone interested in their software products.",
        "<p>",
        "For more information about PAD, please visit<br>",
        "<link>http://127.0.0.1/pad/</link>. ",
        "<p>",
        "Before you continue make sure you have an Internet connection.",
    };
    std::string stored;
    // CR LF as a pair adds nothing, not even a space, so a piece carries its own trailing space
    // where the next one continues the paragraph.
    for (const std::string& piece : pieces) stored += piece + "\r\n";

    LinkMarkupDocument document(stored);
    // Dynamic tags are numbered from 0 in the order they occur, and are filled before the layout
    // measures the text.
    document.UpdateDynamicTag(0, "Demo Tool");
    document.UpdateDynamicTag(1, "Demo Tool");
    EXPECT_EQ(LayOut(document, 1000).ShownText(),
              "Welcome to the Quilvern update wizard.\n"
              "\n"
              "This wizard has been designed to help you update Demo Tool to the latest release. "
              "Update information will be retrieved from the online PAD file for Demo Tool.\n"
              "\n"
              "The Portable Application Description, or PAD for short, is a data set that is used by shareware "
              "authors to disseminate information to anyone interested in their software products.\n"
              "\n"
              "For more information about PAD, please visit\n"
              "http://127.0.0.1/pad/. \n"
              "\n"
              "Before you continue make sure you have an Internet connection.");
    EXPECT_EQ(document.LinkText(0), "http://127.0.0.1/pad/");
}

// The width is the number of bytes that fit on a line. A line feed in shown can be a wrap or a
// typed character: for a, LF, b, space, c at width 3, the first is text and counts as one unit,
// the second replaces the space.
struct WrapCase {
    const char* markup;
    int width;
    const char* shown;
};

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, BreaksOnlyAtSpacesAndTags)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(Shown(c.markup, c.width), c.shown) << "markup: " << c.markup << " width " << c.width;
}

// A line may be filled exactly: aaa bbb takes 7 of 7. Leading spaces count too, so three of them
// and abcd fit in 7 but not in 5. Width 0 still shows the x, because a run that does not fit is
// placed alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    ::testing::Values(
        WrapCase{"aaa bbb ccc", 7, "aaa bbb\nccc"},
        WrapCase{"aaa bbb ccc", 11, "aaa bbb ccc"},
        // the spaces where it wraps are not shown
        WrapCase{"aaa   bbb", 6, "aaa\nbbb"},
        // a run without spaces overflows alone instead of being split
        WrapCase{"aaaaaaaaaa bb cc", 4, "aaaaaaaaaa\nbb\ncc"},
        WrapCase{"x aaaaaaaaaa", 4, "x\naaaaaaaaaa"},
        // style changes inside a run are no place to wrap
        WrapCase{"a<b>bbbb</b><link>cc</link> dd", 3, "abbbbcc\ndd"},
        WrapCase{"a&lt;b&gt;c d", 4, "a<b>c\nd"},
        // spaces as typed where they fit
        WrapCase{"a   b", 10, "a   b"},
        WrapCase{"<br>   abcd", 7, "\n   abcd"},
        // leading spaces that would push the run over are dropped, not the line
        WrapCase{"<br>   abcd", 5, "\nabcd"},
        // trailing spaces stay when they fit
        WrapCase{"ab   <br>c", 5, "ab   \nc"},
        WrapCase{"ab   <br>c", 3, "ab\nc"},
        // lone CR and LF are no place to wrap either
        WrapCase{"a\nb c", 3, "a\nb\nc"},
        // <br> ends a line, <p> adds one empty line
        WrapCase{"a<br>b", 10, "a\nb"},
        WrapCase{"a<p>b", 10, "a\n\nb"},
        WrapCase{"a<br><br>b", 10, "a\n\nb"},
        WrapCase{"a<p><br>b", 10, "a\n\n\nb"},
        WrapCase{"x", 0, "x"},
        WrapCase{"", 10, ""}));

TEST(Layout, PiecesCarryStyleLinkAndMeasuredPlace)
{
    // Bold is two units a byte here, so the measurer must be asked per style.
    const MeasureText measure = [](std::string_view text, TextStyle style) {
        return static_cast<int>(text.size()) * (style.bold ? 2 : 1);
    };
    const LinkLayout layout = LayOut(LinkMarkupDocument("ab <b>cd</b><link>ef</link> g"), 100, measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& pieces = layout.lines[0].pieces;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].text, "ab ");
    EXPECT_EQ(pieces[1].text, "cd");
    EXPECT_TRUE(pieces[1].style.bold);
    EXPECT_EQ(pieces[1].x, 3);
    EXPECT_EQ(pieces[1].width, 4);
    EXPECT_EQ(pieces[2].link, 0);
    EXPECT_EQ(pieces[2].x, 7);
    EXPECT_EQ(pieces[3].text, " g");
    EXPECT_EQ(pieces[3].link, -1);
    EXPECT_EQ(layout.lines[0].width, 11);
}

TEST(Layout, BoldWidthDecidesWhereItWraps)
{
    const MeasureText measure = [](std::string_view text, TextStyle style) {
        return static_cast<int>(text.size()) * (style.bold ? 2 : 1);
    };
    EXPECT_EQ(LayOut(LinkMarkupDocument("ab cd"), 5, measure).ShownText(), "ab cd");
    // With bold, 2 + 1 + 4 is 7, over the width of 5, where the plain text above took exactly 5.
    EXPECT_EQ(LayOut(LinkMarkupDocument("ab <b>cd</b>"), 5, measure).ShownText(), "ab\ncd");
}

TEST(Layout, HeightCountsEveryLine)
{
    EXPECT_EQ(LayOut(LinkMarkupDocument(""), 10).Height(), LineHeight);
    EXPECT_EQ(LayOut(LinkMarkupDocument("aa bb cc"), 2).Height(), 3 * LineHeight);
    // The lines are a, the empty one from the paragraph tag, b, and another empty one after the
    // final line break.
    EXPECT_EQ(LayOut(LinkMarkupDocument("a<p>b<br>"), 10).Height(), 4 * LineHeight);
}

TEST(Layout, FindsLinksByPosition)
{
    const LinkLayout layout = LayOut(LinkMarkupDocument("xx <link>yy</link><br>aaaa <link>b b</link>"), 5);
    // line 0: "xx yy", line 1: "aaaa", line 2: "b b"
    EXPECT_EQ(layout.ShownText(), "xx yy\naaaa\nb b");
    EXPECT_EQ(layout.LinkAt(3, 0), 0);
    EXPECT_EQ(layout.LinkAt(4, 9), 0);
    // The right edge is exclusive: yy covers x 3 and 4, so 2 is the space before it and 5 lies
    // past it.
    EXPECT_EQ(layout.LinkAt(2, 0), -1);
    EXPECT_EQ(layout.LinkAt(5, 0), -1);
    EXPECT_EQ(layout.LinkAt(3, 10), -1);
    EXPECT_EQ(layout.LinkAt(1, 25), 1);  // the link's own space is link text
    EXPECT_EQ(layout.LinkAt(0, 30), -1);
    EXPECT_EQ(layout.LinkAt(3, -1), -1);

    EXPECT_EQ(layout.LinkBox(0), (LayoutBox{3, 0, 2, LineHeight}));
    EXPECT_EQ(layout.LinkBox(1), (LayoutBox{0, 20, 3, LineHeight}));
    // The links here are 0 and 1; an index outside them, such as the -1 that LinkAt gives for no
    // link, yields no box.
    EXPECT_FALSE(layout.LinkBox(2));
    EXPECT_FALSE(layout.LinkBox(-1));
}

}  // namespace
