#include "richtext/link_layout.h"
#include "richtext/link_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilvern;

namespace {

constexpr int LineHeight = 10;

// Every byte one unit wide, whatever the style.
int OneUnitEach(std::string_view text, TextStyle)
{
    return static_cast<int>(text.size());
}

LinkLayout LayOut(const LinkMarkupDocument& document, int width, const MeasureText& measure = OneUnitEach)
{
    return LayOutElements(document.Elements(), width, measure, LineHeight);
}

std::string Shown(std::string_view markup, int width)
{
    return LayOut(LinkMarkupDocument(markup), width).ShownText();
}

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
    for (const std::string& piece : pieces) stored += piece + "\r\n";

    LinkMarkupDocument document(stored);
    document.FillPlaceholder(0, "Demo Tool");
    document.FillPlaceholder(1, "Demo Tool");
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

struct WrapCase {
    const char* markup;
    int width;
    const char* shown;
};

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, BreaksAtSpacesAndTagsAndInsideOverlongRuns)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(Shown(c.markup, c.width), c.shown) << "markup: " << c.markup << " width " << c.width;
}

INSTANTIATE_TEST_SUITE_P(Cases, Wrapping,
                         ::testing::Values(WrapCase{"aaa bbb ccc", 7, "aaa bbb\nccc"},
                                           WrapCase{"aaa bbb ccc", 11, "aaa bbb ccc"},
                                           // the spaces where it wraps are not shown
                                           WrapCase{"aaa   bbb", 6, "aaa\nbbb"},
                                           // style changes inside a run that fits are no place to wrap
                                           WrapCase{"a<b>bb</b><link>cc</link> dd", 5, "abbcc\ndd"},
                                           WrapCase{"a&lt;b&gt; c d", 5, "a<b>\nc d"},
                                           // spaces as typed where they fit
                                           WrapCase{"a   b", 10, "a   b"}, WrapCase{"<br>   abcd", 7, "\n   abcd"},
                                           // leading spaces that would push the run over are dropped, not the line
                                           WrapCase{"<br>   abcd", 5, "\nabcd"},
                                           // trailing spaces stay when they fit
                                           WrapCase{"ab   <br>c", 5, "ab   \nc"}, WrapCase{"ab   <br>c", 3, "ab\nc"},
                                           // lone CR and LF are no place to wrap either
                                           WrapCase{"a\nb c", 3, "a\nb\nc"},
                                           // <br> ends a line, <p> adds one empty line
                                           WrapCase{"a<br>b", 10, "a\nb"}, WrapCase{"a<p>b", 10, "a\n\nb"},
                                           WrapCase{"a<br><br>b", 10, "a\n\nb"}, WrapCase{"a<p><br>b", 10, "a\n\n\nb"},
                                           WrapCase{"", 10, ""}));

// A run wider than the line breaks inside it.
INSTANTIATE_TEST_SUITE_P(
    Overflow, Wrapping,
    ::testing::Values(
        // at the last character that fits, on lines of its own
        WrapCase{"aaaaaaaaaa bb cc", 4, "aaaa\naaaa\naa\nbb\ncc"}, WrapCase{"x aaaaaaaaaa", 4, "x\naaaa\naaaa\naa"},
        // after the last "/" that fits, where there is one
        WrapCase{"/home/user/file.zip", 12, "/home/user/\nfile.zip"}, WrapCase{"abc/defghijkl", 5, "abc/\ndefgh\nijkl"},
        WrapCase{"a/b/c/defgh", 5, "a/b/\nc/\ndefgh"},
        // a leading slash alone is no place to break
        WrapCase{"/abcdefgh", 4, "/abc\ndefg\nh"},
        // across style changes and links, which keep their own pieces
        WrapCase{"a<b>bbbb</b><link>cc</link> dd", 3, "abb\nbbc\nc\ndd"}, WrapCase{"<b>ab/</b>cdefg", 5, "ab/\ncdefg"},
        // never inside a UTF-8 character; at least one character a line
        WrapCase{"\xc3\xa9\xc3\xa9\xc3\xa9", 4, "\xc3\xa9\xc3\xa9\n\xc3\xa9"}, WrapCase{"xyz", 0, "x\ny\nz"},
        WrapCase{"x", 0, "x"}));

// Chinese and Japanese, written without spaces, break between characters
// (three bytes, three units each here), but no line starts with a closing
// mark, a small kana or the prolonged sound mark, and none ends with an
// opening bracket.
INSTANTIATE_TEST_SUITE_P(Ideographs, Wrapping,
                         ::testing::Values(WrapCase{"日本語のテキスト", 9, "日本語\nのテキ\nスト"},
                                           WrapCase{"あいう。えお", 9, "あい\nう。え\nお"},
                                           WrapCase{"あ「いう」え", 9, "あ「い\nう」え"},
                                           WrapCase{"データー", 6, "デー\nター"}, WrapCase{"ちょっと", 9, "ちょっ\nと"},
                                           // beside Latin text, and a Latin run keeps its own rules
                                           WrapCase{"Notesの新版", 8, "Notesの\n新版"},
                                           WrapCase{"版Notes", 5, "版\nNotes"}, WrapCase{"abc,def", 4, "abc,\ndef"},
                                           // across styles: the break between two ideographs stays a break
                                           WrapCase{"日<b>本</b>語", 6, "日本\n語"}));

TEST(Overflow, NoLineRunsPastTheWidth)
{
    const std::string path = "/home/someone/Downloads/a-rather-long-folder-name/sample-notes-2.1.0-update.zip";
    for (int width : {5, 9, 17, 40, 79}) {
        const LinkLayout layout = LayOut(LinkMarkupDocument("Saved:<br><link>" + path + "</link>."), width);
        std::string joined;
        for (const LaidOutLine& line : layout.lines) {
            EXPECT_LE(line.width, width) << "width " << width;
            for (const LaidOutPiece& piece : line.pieces) joined += piece.text;
        }
        EXPECT_EQ(joined, "Saved:" + path + ".") << "width " << width;
        EXPECT_EQ(LinkMarkupDocument("<link>" + path + "</link>").LinkText(0), path);
    }
}

TEST(Overflow, AVeryLongRunIsLaidOutQuickly)
{
    // A PAD value may be long; breaking it must not measure it line by line.
    int calls = 0;
    const MeasureText counting = [&calls](std::string_view text, TextStyle) {
        ++calls;
        return static_cast<double>(text.size());
    };
    const std::string run(200000, 'x');
    const LinkLayout layout = LayOut(LinkMarkupDocument(run), 100, counting);
    EXPECT_EQ(layout.lines.size(), 2000u);
    EXPECT_LT(calls, 2000 * 20);
}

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

TEST(Layout, PiecesArePlacedAtTheWidthOfTheirWholeText)
{
    // Each measurement adds a little, like a width rounded up: word by word,
    // the gaps before a styled piece would grow with every word.
    const MeasureText measure = [](std::string_view text, TextStyle) { return static_cast<double>(text.size()) + 0.4; };
    const LinkLayout layout =
        LayOut(LinkMarkupDocument("Support address:   <link>mailto:a@b</link><b>x</b>"), 100, measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& pieces = layout.lines[0].pieces;
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, "Support address:   ");  // spaces as typed
    EXPECT_DOUBLE_EQ(pieces[0].width, 19.4);
    EXPECT_DOUBLE_EQ(pieces[1].x, 19.4);
    EXPECT_DOUBLE_EQ(pieces[1].width, 10.4);
    EXPECT_DOUBLE_EQ(pieces[2].x, 29.8);
    EXPECT_DOUBLE_EQ(layout.lines[0].width, 31.2);
    EXPECT_EQ(layout.LinkBox(0), (LayoutBox{19, 0, 11, LineHeight}));
}

TEST(Layout, BoldWidthDecidesWhereItWraps)
{
    const MeasureText measure = [](std::string_view text, TextStyle style) {
        return static_cast<int>(text.size()) * (style.bold ? 2 : 1);
    };
    EXPECT_EQ(LayOut(LinkMarkupDocument("ab cd"), 5, measure).ShownText(), "ab cd");
    EXPECT_EQ(LayOut(LinkMarkupDocument("ab <b>cd</b>"), 5, measure).ShownText(), "ab\ncd");
}

TEST(Layout, HeightCountsEveryLine)
{
    EXPECT_EQ(LayOut(LinkMarkupDocument(""), 10).Height(), LineHeight);
    EXPECT_EQ(LayOut(LinkMarkupDocument("aa bb cc"), 2).Height(), 3 * LineHeight);
    EXPECT_EQ(LayOut(LinkMarkupDocument("a<p>b<br>"), 10).Height(), 4 * LineHeight);
}

TEST(Layout, FindsLinksByPosition)
{
    const LinkLayout layout = LayOut(LinkMarkupDocument("xx <link>yy</link><br>aaaa <link>b b</link>"), 5);
    // line 0: "xx yy", line 1: "aaaa", line 2: "b b"
    EXPECT_EQ(layout.ShownText(), "xx yy\naaaa\nb b");
    EXPECT_EQ(layout.LinkAt(3, 0), 0);
    EXPECT_EQ(layout.LinkAt(4, 9), 0);
    EXPECT_EQ(layout.LinkAt(2, 0), -1);
    EXPECT_EQ(layout.LinkAt(5, 0), -1);
    EXPECT_EQ(layout.LinkAt(3, 10), -1);
    EXPECT_EQ(layout.LinkAt(1, 25), 1);  // the link's own space is link text
    EXPECT_EQ(layout.LinkAt(0, 30), -1);
    EXPECT_EQ(layout.LinkAt(3, -1), -1);

    EXPECT_EQ(layout.LinkBox(0), (LayoutBox{3, 0, 2, LineHeight}));
    EXPECT_EQ(layout.LinkBox(1), (LayoutBox{0, 20, 3, LineHeight}));
    EXPECT_FALSE(layout.LinkBox(2));
    EXPECT_FALSE(layout.LinkBox(-1));
}

TEST(Layout, LinksPlacedAgainAreFoundWhereTheyArePlaced)
{
    // A line drawn in visual order has its link where the caller placed it,
    // not where the piece was laid out.
    LinkLayout layout = LayOut(LinkMarkupDocument("xx <link>yy</link><br><link>b</link>"), 5);
    LaidOutLine& line = layout.lines[0];
    line.links.clear();
    line.PlaceLink({0, 0.4, 2.0});
    line.PlaceLink({0, 2.0, 2.6});  // touching: the same box
    EXPECT_EQ(layout.LinkAt(0, 0), -1);
    EXPECT_EQ(layout.LinkAt(1, 0), 0);
    EXPECT_EQ(layout.LinkAt(2, 9), 0);
    EXPECT_EQ(layout.LinkAt(3, 0), -1);  // where it was laid out
    EXPECT_EQ(layout.LinkBoxes(0), (std::vector<LayoutBox>{{0, 0, 3, LineHeight}}));
    EXPECT_EQ(layout.LinkAt(0, 10), 1);  // the next line keeps its own

    // Apart, or another link: boxes of their own.
    line.PlaceLink({0, 4.0, 5.0});
    line.PlaceLink({1, 5.0, 5.5});
    EXPECT_EQ(layout.LinkBoxes(0), (std::vector<LayoutBox>{{0, 0, 3, LineHeight}, {4, 0, 1, LineHeight}}));
    EXPECT_EQ(layout.LinkAt(5, 0), 1);
}

}  // namespace

namespace {

// Counts what the layout measures.
struct MeasureCount {
    std::size_t calls = 0;
    std::size_t bytes = 0;
    MeasureText Measure(int (*width)(char))
    {
        return [this, width](std::string_view text, TextStyle) {
            ++calls;
            bytes += text.size();
            int total = 0;
            for (const char c : text) total += width(c);
            return total;
        };
    }
};

int OneEach(char)
{
    return 1;
}
int NoWidthForControls(char c)
{
    return static_cast<unsigned char>(c) < 0x20 ? 0 : 1;
}

TEST(Layout, AskedForLinesAreTheFirstLinesOfTheWhole)
{
    std::string text = "<b>Title</b><p>";
    for (int i = 0; i < 200; ++i) text += "word" + std::to_string(i) + (i % 13 ? " " : "<br>");
    text += "<link>/a/long/path/" + std::string(300, 'x') + "</link>  end  ";
    const LinkMarkupDocument document(text);
    const LinkLayout whole = LayOut(document, 37);
    ASSERT_GT(whole.lines.size(), 40u);
    for (const std::size_t lines : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{40}, whole.lines.size(),
                                    whole.lines.size() + 5}) {
        const LinkLayout first = LayOutElements(document.Elements(), 37, OneUnitEach, LineHeight, lines);
        ASSERT_EQ(first.lines.size(), std::min(lines, whole.lines.size())) << lines;
        for (std::size_t i = 0; i < first.lines.size(); ++i) {
            ASSERT_EQ(first.lines[i].pieces.size(), whole.lines[i].pieces.size()) << lines << " line " << i;
            EXPECT_EQ(first.lines[i].width, whole.lines[i].width) << lines << " line " << i;
            for (std::size_t j = 0; j < first.lines[i].pieces.size(); ++j) {
                EXPECT_EQ(first.lines[i].pieces[j].text, whole.lines[i].pieces[j].text);
                EXPECT_EQ(first.lines[i].pieces[j].x, whole.lines[i].pieces[j].x);
                EXPECT_EQ(first.lines[i].pieces[j].link, whole.lines[i].pieces[j].link);
            }
        }
    }
}

// The work for the lines asked for does not grow with the text after them:
// a 16 MiB value is measured as much as a 64 KiB one.
TEST(Layout, WorkForTheShownLinesDoesNotGrowWithTheText)
{
    struct Case {
        const char* name;
        std::string (*make)(std::size_t size);
        int (*width)(char);
    };
    // clang-format off
    const Case cases[] = {
        {"one run", [](std::size_t size) { return "http://127.0.0.1/" + std::string(size, 'a'); }, OneEach},
        {"words",
         [](std::size_t size) {
             std::string words;
             while (words.size() < size) words += "word" + std::to_string(words.size() % 89) + " ";
             return words;
         },
         OneEach},
        {"spaces", [](std::size_t size) { return "a" + std::string(size, ' ') + "b"; }, OneEach},
        {"characters of no width", [](std::size_t size) { return std::string(size, '\x01') + "end"; },
         NoWidthForControls},
        {"a break far away", [](std::size_t size) { return "short<br>" + std::string(size, 'z') + "<br>x"; }, OneEach},
        {"ideographs",
         [](std::size_t size) {
             std::string text;
             while (text.size() < size) text += "\xe6\x97\xa5";  // 日
             return text;
         },
         OneEach},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::size_t calls[2] = {};
        std::size_t bytes[2] = {};
        std::string shown[2];
        const std::size_t sizes[2] = {1024 * 1024, 16 * 1024 * 1024};
        for (int i = 0; i < 2; ++i) {
            const LinkMarkupDocument document(c.make(sizes[i]));
            MeasureCount count;
            const LinkLayout layout = LayOutElements(document.Elements(), 249, count.Measure(c.width), LineHeight, 2);
            calls[i] = count.calls;
            bytes[i] = count.bytes;
            shown[i] = layout.ShownText();
            EXPECT_LE(layout.lines.size(), 2u) << c.name;
        }
        EXPECT_EQ(calls[1], calls[0]) << c.name;
        EXPECT_EQ(bytes[1], bytes[0]) << c.name;
        EXPECT_LE(bytes[1], 4u * 1024u * 1024u) << c.name;
        EXPECT_TRUE(shown[1] == shown[0]) << c.name;
    }
}

TEST(Layout, ARunOfNoWidthBreaksAfterSixtyFourKibibytes)
{
    const std::string run(200 * 1024, '\x01');
    const LinkMarkupDocument document(run);
    MeasureCount count;
    const LinkLayout layout = LayOutElements(document.Elements(), 10, count.Measure(NoWidthForControls), LineHeight);
    ASSERT_EQ(layout.lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(layout.lines[i].pieces.at(0).text.size(), 64u * 1024u) << i;
    EXPECT_EQ(layout.lines[3].pieces.at(0).text.size(), 8u * 1024u);
}

}  // namespace
