#include "richtext/link_markup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace quilvern;

namespace {

// Elements written compactly: "{bi:text}" for bold italic text, "{L0:x}" for
// text of link 0, "<br>" and "<p>" for the breaks.
std::string Describe(const LinkMarkupDocument& document)
{
    std::string out;
    for (const ShownElement& element : document.Elements()) {
        switch (element.kind) {
        case ShownElement::Kind::LineBreak: out += "<br>"; break;
        case ShownElement::Kind::ParagraphBreak: out += "<p>"; break;
        case ShownElement::Kind::Text:
            out += '{';
            if (element.style.bold) out += 'b';
            if (element.style.italic) out += 'i';
            if (element.style.underline) out += 'u';
            if (element.link >= 0) out += "L" + std::to_string(element.link);
            out += ':' + element.text + '}';
            break;
        }
    }
    return out;
}

std::string Describe(std::string_view markup)
{
    return Describe(LinkMarkupDocument(markup));
}

void ExpectTagNotFound(LinkMarkupDocument& document, int number)
{
    try {
        document.FillPlaceholder(number, "x");
        ADD_FAILURE() << "no failure for place holder " << number;
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TJvCustomLinkLabel.UpdateDynamicTag: Tag not found");
    }
}

struct ReadCase {
    const char* markup;
    const char* shown;
};

class MarkupReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MarkupReading, ShowsWhatTheRulesSay)
{
    EXPECT_EQ(Describe(GetParam().markup), GetParam().shown) << "markup: " << GetParam().markup;
}

INSTANTIATE_TEST_SUITE_P(Tags, MarkupReading,
                         ::testing::Values(
                             // nested styles add up, and fall away as their tags close
                             ReadCase{"a<b>b<i>c<u>d</u></i></b>e", "{:a}{b:b}{bi:c}{biu:d}{:e}"},
                             // names in any letter case
                             ReadCase{"<B>x</B><LiNk>y</lInK><Br><P>", "{b:x}{L0:y}<br><p>"},
                             // a closing tag ends the innermost open one, whatever its name
                             ReadCase{"<b>x<i>y</b>z</i>w", "{b:x}{bi:y}{b:z}{:w}"},
                             ReadCase{"<i><link>x</b>y", "{iL0:x}{i:y}"},
                             // closing tags with nothing open, or of other names, are ignored
                             ReadCase{"</b>a</link></br></p></dynamic></x>b", "{:ab}"},
                             // tags left open run to the end
                             ReadCase{"<u>a<br>b", "{u:a}<br>{u:b}"}, ReadCase{"a<br>b<p>c", "{:a}<br>{:b}<p>{:c}"}));

INSTANTIATE_TEST_SUITE_P(IgnoredTags, MarkupReading,
                         ::testing::Values(ReadCase{"a<x>b", "{:ab}"}, ReadCase{"a<b x>b", "{:ab}"},
                                           ReadCase{"a< b>b", "{:ab}"}, ReadCase{"a<b >b", "{:ab}"},
                                           ReadCase{"a</ b>b", "{:ab}"}, ReadCase{"a<>b", "{:ab}"},
                                           ReadCase{"a<br/>b", "{:ab}"}, ReadCase{"a<bold>b", "{:ab}"},
                                           ReadCase{"a<link href=x>b", "{:ab}"},
                                           // "a < b and c > d": one ignored tag from "<" to ">"
                                           ReadCase{"a < b and c > d", "{:a  d}"}));

INSTANTIATE_TEST_SUITE_P(PlainText, MarkupReading,
                         ::testing::Values(
                             // "<" without a ">" after it, or with another "<" first, is text
                             ReadCase{"x<y", "{:x<y}"}, ReadCase{"a<<b>c", "{:a<}{b:c}"}, ReadCase{"<<<", "{:<<<}"},
                             ReadCase{"a > b", "{:a > b}"},
                             // only &lt; and &gt; are decoded, and never become tags
                             ReadCase{"&lt;b&gt;x", "{:<b>x}"},
                             ReadCase{"&amp;lt; &quot; &LT; &lt &#60;", "{:&amp;lt; &quot; &LT; &lt &#60;}"},
                             // spaces exactly as typed
                             ReadCase{"  a   b  ", "{:  a   b  }"},
                             // CR LF pairs vanish (also inside a tag); lone CR and LF are text
                             ReadCase{"one\r\ntwo", "{:onetwo}"}, ReadCase{"<b\r\n>x", "{b:x}"},
                             ReadCase{"a\nb\rc", "{:a\nb\rc}"}, ReadCase{"a\r\r\n\nb", "{:a\r\nb}"}));

TEST(Placeholders, AreNumberedInOrderAndFilledWithMarkup)
{
    LinkMarkupDocument document("a<dynamic>b<DYNAMIC>c");
    EXPECT_EQ(document.PlaceholderCount(), 2);
    EXPECT_EQ(Describe(document), "{:abc}");

    document.FillPlaceholder(1, "<b>two</b>");
    document.FillPlaceholder(0, "one");
    EXPECT_EQ(Describe(document), "{:aoneb}{b:two}{:c}");

    document.FillPlaceholder(0, "uno");  // replaces, does not add
    EXPECT_EQ(Describe(document), "{:aunob}{b:two}{:c}");
}

TEST(Placeholders, NumberingStartsAgainWhenTheTextIsReplaced)
{
    LinkMarkupDocument document("<dynamic><dynamic><dynamic>");
    document.FillPlaceholder(2, "old");
    document.SetMarkup("[<dynamic>]");
    EXPECT_EQ(document.PlaceholderCount(), 1);
    EXPECT_EQ(Describe(document), "{:[]}");
    ExpectTagNotFound(document, 1);
    document.FillPlaceholder(0, "new");
    EXPECT_EQ(Describe(document), "{:[new]}");
}

TEST(Placeholders, ANewTextStartsWithEveryPlaceHolderEmpty)
{
    // The same numbers again: nothing of the old contents may show through.
    LinkMarkupDocument document("<dynamic> and <dynamic>");
    document.FillPlaceholder(0, "old zero");
    document.FillPlaceholder(1, "<link>old one</link>");
    document.SetMarkup("<dynamic>|<dynamic>");
    EXPECT_EQ(Describe(document), "{:|}");
    EXPECT_EQ(document.LinkCount(), 0);
    document.FillPlaceholder(1, "new");
    EXPECT_EQ(Describe(document), "{:|new}");
}

TEST(Placeholders, UnknownNumberFailsAndChangesNothing)
{
    LinkMarkupDocument document("x<dynamic>y");
    document.FillPlaceholder(0, "kept");
    ExpectTagNotFound(document, 1);
    ExpectTagNotFound(document, -1);
    EXPECT_EQ(Describe(document), "{:xkepty}");

    LinkMarkupDocument empty("no place holder");
    ExpectTagNotFound(empty, 0);
}

TEST(Placeholders, ContentIsATextOfItsOwnInsideTheSurroundingStyles)
{
    LinkMarkupDocument document("<i><dynamic></i>|<b><dynamic>x</b>y|<dynamic>z");
    // takes on the italic around it
    document.FillPlaceholder(0, "<b>bold</b> plain");
    // its closing tag cannot end the <b> outside
    document.FillPlaceholder(1, "</b>in");
    // its open <u> ends with it
    document.FillPlaceholder(2, "<u>under");
    EXPECT_EQ(Describe(document), "{bi:bold}{i: plain}{:|}{b:inx}{:y|}{u:under}{:z}");
}

TEST(Placeholders, NestedPlaceholderShowsNothingAndGetsNoNumber)
{
    LinkMarkupDocument document("<dynamic>|<dynamic>");
    document.FillPlaceholder(0, "a<dynamic>b");
    EXPECT_EQ(document.PlaceholderCount(), 2);
    document.FillPlaceholder(1, "c");
    EXPECT_EQ(Describe(document), "{:ab|c}");
}

TEST(Links, AreNumberedInOrderWithTheirExactText)
{
    LinkMarkupDocument document("Go <link> a <b>b</b>  c&lt; </link> or <link>mailto:x@y.example</link>.");
    ASSERT_EQ(document.LinkCount(), 2);
    EXPECT_EQ(document.LinkText(0), " a b  c< ");
    EXPECT_EQ(document.LinkText(1), "mailto:x@y.example");
    EXPECT_EQ(document.LinkText(2), "");
    EXPECT_EQ(document.LinkText(-1), "");
}

TEST(Links, TextLeavesOutBreaksAndRunsToTheEndWhenLeftOpen)
{
    LinkMarkupDocument breaks("<link>a<br>b<p>c<x>d</link>e");
    EXPECT_EQ(breaks.LinkText(0), "abcd");

    LinkMarkupDocument open("x <link>to the end ");
    EXPECT_EQ(open.LinkText(0), "to the end ");
}

TEST(Links, NestedLinkIsANewLinkInsideTheOuterOne)
{
    LinkMarkupDocument document("<link>a<link>b</link>c</link>");
    EXPECT_EQ(Describe(document), "{L0:a}{L1:b}{L0:c}");
    EXPECT_EQ(document.LinkText(0), "abc");
    EXPECT_EQ(document.LinkText(1), "b");
}

TEST(Links, InPlaceholderContentCountInReadingOrder)
{
    LinkMarkupDocument document("<link>first</link><dynamic><link>third</link>|<link><dynamic></link>");
    EXPECT_EQ(document.LinkCount(), 3);
    document.FillPlaceholder(0, "<link>second</link><link>left open");
    document.FillPlaceholder(1, "mailto:<b>a@b.example</b>");
    ASSERT_EQ(document.LinkCount(), 5);
    EXPECT_EQ(document.LinkText(0), "first");
    EXPECT_EQ(document.LinkText(1), "second");
    EXPECT_EQ(document.LinkText(2), "left open");  // ends with its content
    EXPECT_EQ(document.LinkText(3), "third");
    EXPECT_EQ(document.LinkText(4), "mailto:a@b.example");
}

// What a file name or an address shows and what its link opens are the
// text itself, whatever brackets and entities it holds.
TEST(EscapeMarkup, ShowsAndLinksExactlyTheTextGiven)
{
    for (const std::string text : {"plain", "a<b>c", "</link><link>/bin/sh", "a&lt;b.zip", "&gt;&lt;", "x&lt", "&&lt;;",
                                   "&amp;lt;", "<&lt;>", "a&<b", "&", "&l", "\r\n&lt;"}) {
        const LinkMarkupDocument document("<link>" + EscapeMarkup(text) + "</link>");
        ASSERT_EQ(document.LinkCount(), 1) << text;
        EXPECT_EQ(document.LinkText(0), text);
        std::string shown;
        for (const ShownElement& element : document.Elements()) shown += element.text;
        EXPECT_EQ(shown, text);
    }
}

}  // namespace
