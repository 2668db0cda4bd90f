/*
 * Pins down how ExtractTagValue picks the value between two tags: a table of small texts covers
 * matching, pairing and trimming, and a second test searches a text of more than 50,000
 * characters. The opening tag is looked for first, then the closing tag from where the opening one
 * ended, and what lies between is trimmed at both ends. When either tag is not found the result is
 * an empty string, so a missing element and an empty one look alike to the caller.
 */
#include "pad/tag_value.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

struct TagCase {
    const char* name;
    // A std::string and not a char pointer, because one text holds a NUL byte and passes its
    // length, 11, explicitly; read through a pointer, that text would end before the NUL.
    std::string text;
    const char* openTag;
    const char* closeTag;
    const char* expected;
};

// For example, in "qQqQqQ qz. Qz q" with the tags "QZ" and "q", no q of the first run has a z
// after it, so "qz" is the first match. The next q in either case is the one in "Qz", and the ". "
// before it trims to ".". Trimming drops control characters as well as spaces, but leaves line
// breaks inside the value alone.
TEST(TagValue, ExtractsByCaseInsensitiveTagSearch)
{
    // clang-format off
    const TagCase cases[] = {
        {"plain", "<Program_Version>1.2</Program_Version>", "<Program_Version>", "</Program_Version>", "1.2"},
        {"capital open, small close, padded", "<PROGRAM_VERSION>  1.2 \t</program_version>", "<Program_Version>",
         "</Program_Version>", "1.2"},
        {"tag given in other case than text", "<program_version>3</PROGRAM_Version>", "<PROGRAM_VERSION>",
         "</PROGRAM_VERSION>", "3"},
        {"wrapped value keeps inner breaks", "<C>\r\n\tline 1\r\n\tline 2\r\n\t\t</C>", "<C>", "</C>",
         "line 1\r\n\tline 2"},
        {"form feed and NUL trimmed", std::string("<C>\f\0v\x01</C>", 11), "<C>", "</C>", "v"},
        {"entities kept as written", "<S>a &amp; b &#252; &quot;q&quot;</S>", "<S>", "</S>",
         "a &amp; b &#252; &quot;q&quot;"},
        {"closing tag only before opening", "</Program_Version>1.2<Program_Version>", "<Program_Version>",
         "</Program_Version>", ""},
        {"closing tag before and after", "</V>junk<V>2</V>", "<V>", "</V>", "2"},
        {"the next candidate right after a miss", "<<V>x</V>", "<V>", "</V>", "x"},
        {"self-closing", "<Program_Version />", "<Program_Version>", "</Program_Version>", ""},
        {"self-closing, no space", "<Program_Version/></Program_Version>", "<Program_Version>",
         "</Program_Version>", ""},
        {"attribute", "<Program_Version lang=\"en\">1.2</Program_Version>", "<Program_Version>",
         "</Program_Version>", ""},
        {"space inside tag", "<Primary_Download_URL >http://x.invalid/y</Primary_Download_URL>", "<Primary_Download_URL>",
         "</Primary_Download_URL>", ""},
        {"first occurrence wins", "<V>1</V><V>2</V>", "<V>", "</V>", "1"},
        {"first opening pairs with next closing", "<V>1<V>2</V>", "<V>", "</V>", "1<V>2"},
        {"extended name after", "<Program_Version>2.0</Program_Version><Program_Version_Major>2</Program_Version_Major>",
         "<Program_Version>", "</Program_Version>", "2.0"},
        {"extended name before",
         "<Program_Version_Major>2</Program_Version_Major><Program_Version>2.0</Program_Version>",
         "<Program_Version>", "</Program_Version>", "2.0"},
        {"extended name only", "<Program_Version_Major>2</Program_Version_Major>", "<Program_Version>",
         "</Program_Version>", ""},
        {"missing closing tag", "<V>1", "<V>", "</V>", ""},
        {"missing opening tag", "1</V>", "<V>", "</V>", ""},
        {"empty element", "<V></V>", "<V>", "</V>", ""},
        {"only control characters", "<V> \r\n\t </V>", "<V>", "</V>", ""},
        {"empty text", "", "<V>", "</V>", ""},
        {"closing searched only after opening", "|x|", "|", "|", "x"},
        {"opening tag is not its own closing tag", "|", "|", "|", ""},
        // Only A to Z fold: '[' and '{', '@' and '`' differ by the same bit.
        {"brackets do not fold", "<A[>v</A[>", "<a{>", "</a{>", ""},
        {"at sign does not fold", "<@>v</@>", "<`>", "</`>", ""},
        {"high bytes do not fold", "<\xC4>v</\xC4>", "<\xE4>", "</\xE4>", ""},
        {"high bytes match themselves", "<\xC4>v</\xC4>", "<\xC4>", "</\xC4>", "v"},
        // Both ends of the folded range: a search that stops short of 'Z'
        // misses an upper-case FILE_SIZE_K.
        {"Z folds", "<FILE_SIZE_K>1024</FILE_SIZE_K>", "<File_Size_K>", "</File_Size_K>", "1024"},
        {"z folds", "<file_size_k>2048</file_size_k>", "<FILE_SIZE_K>", "</FILE_SIZE_K>", "2048"},
        {"A folds", "<APP>v</APP>", "<app>", "</app>", "v"},
        // A tag that starts with a letter: candidates of either case, in order.
        {"letter first, upper case before lower", "xA Xb xb|", "XB", "|", "xb"},
        {"letter first, lower case before upper", "xa xB Xb|", "XB", "|", "Xb"},
        {"letter first, near-misses of both cases", "qQqQqQq Qz q", "QZ", "Q", ""},
        {"letter first, found after near-misses", "qQqQqQ qz. Qz q", "QZ", "q", "."},
        {"closing tag ends the text", "x|ab<V>", "x", "<v>", "|ab"},
        {"empty opening tag counts as absent", "v</V>", "", "</V>", ""},
        {"empty closing tag counts as absent", "<V>v", "<V>", "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The name is printed on a mismatch, and EXPECT lets the remaining rows run.
        EXPECT_EQ(ExtractTagValue(c.text, c.openTag, c.closeTag), c.expected) << c.name;
    }
}

TEST(TagValue, FindsTagsAtTheVeryEndsOfALargeText)
{
    std::string text = "<Program_Version>9.1</Program_Version>";
    text += std::string(50000, 'P');  // many near-misses on the first letter
    text += "<SUPPORT_EMAIL> a@b.example </SUPPORT_EMAIL>";
    EXPECT_EQ(ExtractTagValue(text, "<Program_Version>", "</Program_Version>"), "9.1");
    // This element lies behind the long run and is written in capitals, so finding it needs both a
    // search that gets past the run and case folding; the spaces around the address are trimmed.
    EXPECT_EQ(ExtractTagValue(text, "<Support_Email>", "</Support_Email>"), "a@b.example");
    // The tag is absent, so nothing before the end of the text can settle the search.
    EXPECT_EQ(ExtractTagValue(text, "<File_Size_K>", "</File_Size_K>"), "");
}

}  // namespace
