/*
 * Runs FindIniValue over small in-memory texts and compares the result with what each text should
 * give for the section Quilvern. The first test is a table in which each row isolates one parsing
 * rule: names, white space, duplicates, quotes, comments, line ends or raw bytes. The second
 * builds values around MaxSettingLength to pin down where a value is cut and that the rest of a
 * long line is dropped. No files are touched, so a failure here lies in the parsing itself.
 */
#include "settings/ini_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quilvern;

namespace {

using namespace std::string_literals;

// One row: look up key in the section Quilvern of text. The text is a std::string because one row
// holds a NUL byte, at which a plain C string would end.
struct LookupCase {
    const char* what;
    std::string text;
    const char* key;
    // std::nullopt means the key was not found, while "" means it was found with an empty value.
    // "AppName=" must give the second and a bare "AppName" the first.
    std::optional<std::string> expected;
};

// Several rows fix an order of steps. For AppName= " Foo " the outer blanks go first, then one
// pair of quotes, and the blanks inside stay, so the result is " Foo ". A lone quote survives
// because a pair needs two characters.
TEST(IniReader, FindsValuesLikeTheWindowsProfileReader)
{
    // clang-format off
    const LookupCase cases[] = {
        {"plain, no final newline", "[Quilvern]\nAppName=Foo", "AppName", "Foo"},
        {"names without regard to case", "[QUILVERN]\nappNAME=Foo\n", "AppName", "Foo"},
        {"white space around names and values", "  [ Quilvern ]  \n \t AppName  =   Foo  Bar \t\n", "AppName", "Foo  Bar"},
        {"first duplicate wins", "[Quilvern]\nAppName=First\nAppName=Second\n", "AppName", "First"},
        {"a repeated section adds keys", "[Quilvern]\nA=1\n[Other]\nB=2\n[Quilvern]\nA=3\nB=4\n", "B", "4"},
        {"a repeated section does not override", "[Quilvern]\nA=1\n[Other]\nB=2\n[Quilvern]\nA=3\n", "A", "1"},
        {"double quotes removed", "[Quilvern]\nAppName=\"Foo Bar\"\n", "AppName", "Foo Bar"},
        {"single quotes removed", "[Quilvern]\nAppName='Foo'\n", "AppName", "Foo"},
        {"only one pair removed", "[Quilvern]\nAppName=\"\"Foo\"\"\n", "AppName", "\"Foo\""},
        {"quotes must match", "[Quilvern]\nAppName=\"Foo'\n", "AppName", "\"Foo'"},
        {"quoted spaces kept", "[Quilvern]\nAppName= \" Foo \" \n", "AppName", " Foo "},
        {"a lone quote stays", "[Quilvern]\nAppName=\"\n", "AppName", "\""},
        {"empty quotes give empty", "[Quilvern]\nAppName=\"\"\n", "AppName", ""},
        {"inner quotes stay", "[Quilvern]\nRemarks=say \"hi\"\n", "Remarks", "say \"hi\""},
        {"comment line skipped", "[Quilvern]\n;AppName=Hidden\nAppName=Shown\n", "AppName", "Shown"},
        {"a comment is no key", "[Quilvern]\n;Hidden=1\n", ";Hidden", std::nullopt},
        {"nor an indented one", "[Quilvern]\n  ; Hidden=1\n", "; Hidden", std::nullopt},
        {"semicolon inside a value kept", "[Quilvern]\nRemarks=a; b &amp; c\n", "Remarks", "a; b &amp; c"},
        {"byte-order mark skipped", "\xEF\xBB\xBF[Quilvern]\nAppName=Foo\n", "AppName", "Foo"},
        {"byte-order mark elsewhere kept", "[Quilvern]\nAppName=\xEF\xBB\xBFx\n", "AppName", "\xEF\xBB\xBFx"},
        {"CR LF", "[Quilvern]\r\nAppName=Foo\r\nVersion=1.2\r\n", "Version", "1.2"},
        {"CR alone ends a line", "[Quilvern]\rAppName=Foo\rVersion=2\r", "AppName", "Foo"},
        {"other sections with the same keys", "[Other]\nAppName=Wrong\n[Quilvern]\nAppName=Right\n[Third]\nAppName=No\n",
         "AppName", "Right"},
        {"key only in another section", "[Other]\nVersion=9\n[Quilvern]\nAppName=Foo\n", "Version", std::nullopt},
        {"key after the section ended", "[Quilvern]\nAppName=Foo\n[Other]\nVersion=9\n", "Version", std::nullopt},
        {"key in no section", "Version=9\n[Quilvern]\nAppName=Foo\n", "Version", std::nullopt},
        {"similar section name", "[Quilvern2]\nAppName=Foo\n[Quil]\nAppName=Bar\n", "AppName", std::nullopt},
        {"header without bracket starts a section", "[Quilvern]\n[Broken\nAppName=Foo\n", "AppName", std::nullopt},
        {"empty value is found", "[Quilvern]\nAppName=\n", "AppName", ""},
        {"line without equals is no key", "[Quilvern]\nAppName\n", "AppName", std::nullopt},
        {"equals inside the value", "[Quilvern]\nPadFile=http://127.0.0.1/pad.xml?a=b\n", "PadFile",
         "http://127.0.0.1/pad.xml?a=b"},
        {"8-bit and UTF-8 bytes as they are", "[Quilvern]\nAppName=Caf\xE9 \xC3\xA9\n", "AppName", "Caf\xE9 \xC3\xA9"},
        {"NUL byte inside a value kept", "[Quilvern]\nAppName=a\0b\n"s, "AppName", "a\0b"s},
        {"empty text", "", "AppName", std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The comparison is between optionals, so a missing key and an empty value do not pass for
        // each other.
        EXPECT_EQ(FindIniValue(c.text, "Quilvern", c.key), c.expected) << c.what;
    }
}

TEST(IniReader, ALongLineStaysOneValueCutTo2047Bytes)
{
    // Settings spelled inside the long value must not surface as keys, as
    // they would with a reader that breaks long lines into pieces.
    std::string remarks;
    while (remarks.size() < 3000) remarks += "<b>x</b> \tAppName=Evil Silent=1 ";
    // The repeated piece is 32 bytes long, so 94 copies make 3008 bytes and this trims them to
    // 3000. The text then ends in the S of Silent, not in a blank, so trimming white space cannot
    // shorten it.
    remarks.resize(3000);
    const std::string text = "[Quilvern]\r\nRemarks=" + remarks + "\r\nVersion=5\r\n";

    const auto value = FindIniValue(text, "Quilvern", "Remarks");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->size(), MaxSettingLength);
    EXPECT_EQ(*value, remarks.substr(0, MaxSettingLength));
    // Both names occur many times inside the long value, but never at the start of a line, so
    // neither may be found.
    EXPECT_EQ(FindIniValue(text, "Quilvern", "AppName"), std::nullopt);
    EXPECT_EQ(FindIniValue(text, "Quilvern", "Silent"), std::nullopt);
    // The line after the long one must still be read as a line of its own.
    EXPECT_EQ(FindIniValue(text, "Quilvern", "Version"), "5");

    // Quotes go first, then the value is cut: the first 2047 bytes inside them.
    const std::string quoted = "[Quilvern]\nRemarks=\"" + remarks + "\"";
    // Cutting before removing the quotes would lose the closing quote, leaving the opening one in
    // the value followed by only 2046 bytes of the text.
    EXPECT_EQ(FindIniValue(quoted, "Quilvern", "Remarks"), remarks.substr(0, MaxSettingLength));

    // The boundary itself: a value of exactly the maximum length comes back whole, here also
    // without a final line end.
    const std::string exact(MaxSettingLength, 'r');
    EXPECT_EQ(FindIniValue("[Quilvern]\nRemarks=" + exact, "Quilvern", "Remarks"), exact);
}

}  // namespace
