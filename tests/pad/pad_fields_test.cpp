/*
 * Feeds PAD texts, from fixture files or inline strings, to ExtractPadFields and compares the
 * fields with exact strings, then hands such fields to ReleaseDate and DownloadAddresses. The
 * fields are views, so the text behind them has to outlive every read of them. ReleaseDate has
 * three outcomes that the tests keep apart: a date, an empty optional for a missing part or
 * numbers that make no date, and NotAnIntegerError for a text that is no number.
 */
#include "files/read_file_text.h"
#include "pad/pad_fields.h"
#include "text/integer_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

using namespace quilvern;

namespace {

PadFieldValues FieldsOfFixture(const std::string& name)
{
    // The fields are views into the text, kept here for the rest of the tests.
    static std::map<std::string, SharedText> texts;
    // Adding an entry to a std::map does not move the others, so views from earlier fixtures stay
    // valid. Asking for the same name again replaces its text, and fields from the earlier call
    // must not be used after that.
    SharedText& text = texts[name];
    text = ReadFileText(std::string(QUILVERN_TEST_DATA) + "/fixtures/" + name);
    return ExtractPadFields(text.View());
}

// Nothing is copied: a 16 MiB value costs no memory of its own until a
// page keeps it.
TEST(PadFields, ValuesAreViewsIntoTheText)
{
    // The value has a blank on either side, so the size of exactly 1 << 20 expected below also
    // shows that both are trimmed off.
    const std::string text = "<Program_Change_Info> " + std::string(1 << 20, 'n') +
                             " </Program_Change_Info><Program_Version>2.0</Program_Version>"
                             "<Primary_Download_URL>http://h.invalid/a.zip</Primary_Download_URL>"
                             "<Company_WebSite_URL>http://h.invalid/</Company_WebSite_URL>";
    const PadFieldValues fields = ExtractPadFields(text);
    ASSERT_EQ(fields.ChangeInfo.size(), 1u << 20);
    // std::less orders any two pointers, while the built-in < has no specified result for pointers
    // into different objects. A copied value would be just such a case.
    const std::less<const char*> before;
    auto inText = [&](std::string_view value) {
        return !before(value.data(), text.data()) && !before(text.data() + text.size(), value.data() + value.size());
    };
    for (const PadElement& element : PadElements) {
        const std::string_view value = fields.*element.Field;
        // An empty value need not point into the text: a default string_view holds a null pointer.
        if (!value.empty()) {
            EXPECT_TRUE(inText(value)) << element.Name;
        }
    }
    EXPECT_EQ(fields.InfoUrl, "http://h.invalid/");
    EXPECT_TRUE(inText(fields.InfoUrl));
    // The file name is decoded from the address, a text of its own.
    EXPECT_EQ(fields.UpdateFileName, "a.zip");
}

TEST(PadFields, ReadsWrappedMixedCaseFileWithByteOrderMark)
{
    const PadFieldValues fields = FieldsOfFixture("full_crlf_bom.xml");
    EXPECT_EQ(fields.ProgramVersion, "2.4.1 beta");
    // Entities are not decoded: &amp; keeps its five characters here, as do &#64; and &quot; in
    // the fields below.
    EXPECT_EQ(fields.DownloadUrl, "http://dl.fenwick.example/get.php?file=notes/setup-2.4.1.exe&amp;mirror=2");
    // The path ends at the "?", so the slash in file=notes/setup-2.4.1.exe starts no new segment
    // and get.php is the last one.
    EXPECT_EQ(fields.UpdateFileName, "get.php");
    EXPECT_EQ(fields.InfoUrl, "http://www.fenwick.example/notes/index.php?lang=en&amp;ref=pad");
    EXPECT_EQ(fields.CompanyUrl, "http://www.fenwick.example/");
    EXPECT_EQ(fields.SupportEmail, "help&#64;fenwick.example");
    EXPECT_EQ(fields.ReleaseYear, "2008");
    EXPECT_EQ(fields.ReleaseMonth, "02");
    EXPECT_EQ(fields.ReleaseDay, "09");
    EXPECT_EQ(fields.FileSizeK, "2150");
    // Trimming touches only the ends; the line break and the two tabs inside the value stay.
    EXPECT_EQ(fields.ChangeInfo, "Fixed printing.\r\n\t\tAdded &quot;dark&quot; theme &amp; more.");
    EXPECT_EQ(ReleaseDate(fields), (CalendarDate{2008, 2, 9}));
}

TEST(PadFields, EmptySelfClosingAndUnrecognisedElementsGiveEmptyValues)
{
    const PadFieldValues fields = FieldsOfFixture("empty_elements.xml");
    EXPECT_EQ(fields.ProgramVersion, "");
    EXPECT_EQ(fields.DownloadUrl, "");  // "<Primary_Download_URL >" is not the tag
    EXPECT_EQ(fields.UpdateFileName, "");
    EXPECT_EQ(fields.CompanyUrl, "http://brook.example/");
    EXPECT_EQ(fields.InfoUrl, "http://brook.example/");  // self-closing info element
    EXPECT_EQ(fields.SupportEmail, "");
    EXPECT_EQ(fields.FileSizeK, "");  // its closing tag lacks the "<"
    EXPECT_EQ(fields.ChangeInfo, "");
    EXPECT_EQ(fields.ReleaseMonth, "2");
    EXPECT_EQ(fields.ReleaseDay, "30");
    // 2 and 30 are readable numbers but no day of any year, so the result is an empty optional and
    // not an exception.
    EXPECT_EQ(ReleaseDate(fields), std::nullopt);
}

TEST(PadFields, PaddedValuesWithoutWebAddressesOrDay)
{
    const PadFieldValues fields = FieldsOfFixture("padded_values.xml");
    EXPECT_EQ(fields.ProgramVersion, "1.0");
    EXPECT_EQ(fields.DownloadUrl, "https://files.example/goal/latest/");
    EXPECT_EQ(fields.UpdateFileName, "");
    EXPECT_EQ(fields.InfoUrl, "");
    EXPECT_EQ(fields.CompanyUrl, "");
    EXPECT_EQ(fields.SupportEmail, "");
    // The byte E9 comes through as it stands: extraction converts no characters.
    EXPECT_EQ(fields.ChangeInfo, "Caf\xE9 edition");
    EXPECT_EQ(fields.FileSizeK, "");
    EXPECT_EQ(fields.ReleaseMonth, "11");
    EXPECT_EQ(fields.ReleaseDay, "");
    EXPECT_EQ(ReleaseDate(fields), std::nullopt);
}

TEST(PadFields, UpdateFileNameAndInfoFallback)
{
    // In the fourth case the info address is blank once trimmed, so it counts as missing and the
    // company address takes its place. In the third it is present and wins over the company
    // address.
    struct {
        const char* text;
        const char* updateFileName;
        const char* infoUrl;
    } cases[] = {
        {"<Primary_Download_URL>setup.exe</Primary_Download_URL>", "setup.exe", ""},
        {"<Primary_Download_URL>http://h.invalid/a/b/c.msi</Primary_Download_URL>"
         "<Company_WebSite_URL>http://h.invalid/</Company_WebSite_URL>",
         "c.msi", "http://h.invalid/"},
        {"<Application_Info_URL>http://h.invalid/app</Application_Info_URL>"
         "<Company_WebSite_URL>http://h.invalid/</Company_WebSite_URL>",
         "", "http://h.invalid/app"},
        {"<Application_Info_URL>  </Application_Info_URL>"
         "<Company_WebSite_URL>http://h.invalid/</Company_WebSite_URL>",
         "", "http://h.invalid/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const PadFieldValues fields = ExtractPadFields(c.text);
        EXPECT_EQ(fields.UpdateFileName, c.updateFileName) << c.text;
        EXPECT_EQ(fields.InfoUrl, c.infoUrl) << c.text;
    }
}

// Sets the three date texts and leaves the other fields empty. The arguments must outlive the
// result; the callers pass string literals.
PadFieldValues DateTexts(const char* year, const char* month, const char* day)
{
    PadFieldValues fields;
    fields.ReleaseYear = year;
    fields.ReleaseMonth = month;
    fields.ReleaseDay = day;
    return fields;
}

TEST(PadFields, ReleaseDateValidatesGregorianCalendar)
{
    // 1900 is divisible by 100 but not by 400 and has no 29 February, while 2000 has one. "$7DB",
    // "$C" and "x1F" are read as hexadecimal: 7 * 256 + 13 * 16 + 11 = 2011, then 12 and 31.
    // 2147483647 is still a readable integer, so it gives no date rather than an error.
    struct {
        const char* year;
        const char* month;
        const char* day;
        std::optional<CalendarDate> expected;
    } cases[] = {
        {"2008", "02", "09", CalendarDate{2008, 2, 9}},
        {"2000", "2", "29", CalendarDate{2000, 2, 29}},
        {"1900", "2", "29", std::nullopt},
        {"2024", "2", "29", CalendarDate{2024, 2, 29}},
        {"2023", "2", "29", std::nullopt},
        {"2011", "2", "30", std::nullopt},
        {"2011", "4", "31", std::nullopt},
        {"2011", "12", "31", CalendarDate{2011, 12, 31}},
        {"2011", "13", "1", std::nullopt},
        {"2011", "0", "1", std::nullopt},
        {"2011", "1", "0", std::nullopt},
        {"2011", "1", "-1", std::nullopt},
        {"1", "1", "1", CalendarDate{1, 1, 1}},
        {"9999", "12", "31", CalendarDate{9999, 12, 31}},
        {"0", "1", "1", std::nullopt},
        {"10000", "1", "1", std::nullopt},
        {"-2011", "1", "1", std::nullopt},
        {"$7DB", "$C", "x1F", CalendarDate{2011, 12, 31}},
        {"2147483647", "2147483647", "2147483647", std::nullopt},
        {"", "1", "1", std::nullopt},
        {"2011", "", "x", std::nullopt},  // an empty text stops before any conversion
        {"2011", "1", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReleaseDate(DateTexts(c.year, c.month, c.day)), c.expected)
            << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(PadFields, ReleaseDateNamesTheFirstBadTextDayFirst)
{
    // The day is converted first, then the month, then the year, and the first failure ends it.
    // With all three bad the message names 9th; once the day is good it names Feb, and once the
    // month is good too, MMVIII.
    struct {
        const char* year;
        const char* month;
        const char* day;
        const char* message;
    } cases[] = {
        {"2008", "02", "9th", "'9th' is not a valid integer value"},
        {"MMVIII", "Feb", "9th", "'9th' is not a valid integer value"},
        {"MMVIII", "Feb", "09", "'Feb' is not a valid integer value"},
        {"MMVIII", "02", "09", "'MMVIII' is not a valid integer value"},
        {"2008", "02", "0 9", "'0 9' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            (void)ReleaseDate(DateTexts(c.year, c.month, c.day));
            // Reached only when ReleaseDate returns normally; without this line a missing
            // exception would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.year << '-' << c.month << '-' << c.day;
        } catch (const NotAnIntegerError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace

namespace {

// The mirrors come after the primary address in a fixed order, whatever
// order the file lists them in; empty and repeated ones are left out.
TEST(PadFields, DownloadAddressesPrimaryFirstThenTheMirrors)
{
    // The file lists the elements in reverse, and Additional_Download_URL_1 repeats the primary
    // address. Four elements therefore give three addresses, and the repeated one is kept under
    // Primary_Download_URL, the earlier place in the fixed order.
    const std::string text = "<Additional_Download_URL_2>http://d.invalid/a.zip</Additional_Download_URL_2>"
                             "<Additional_Download_URL_1>http://p.invalid/a.zip</Additional_Download_URL_1>"
                             "<Secondary_Download_URL>http://s.invalid/a.zip</Secondary_Download_URL>"
                             "<Primary_Download_URL>http://p.invalid/a.zip</Primary_Download_URL>";
    const PadFieldValues fields = ExtractPadFields(text);
    EXPECT_EQ(fields.SecondaryUrl, "http://s.invalid/a.zip");
    // The repeat is dropped from the list only; the field itself keeps its value.
    EXPECT_EQ(fields.AdditionalUrl1, "http://p.invalid/a.zip");
    EXPECT_EQ(fields.AdditionalUrl2, "http://d.invalid/a.zip");
    const auto addresses = DownloadAddresses(fields);
    ASSERT_EQ(addresses.size(), 3u);
    EXPECT_STREQ(addresses[0].Element, "Primary_Download_URL");
    EXPECT_EQ(addresses[0].Address, "http://p.invalid/a.zip");
    EXPECT_STREQ(addresses[1].Element, "Secondary_Download_URL");
    EXPECT_EQ(addresses[1].Address, "http://s.invalid/a.zip");
    EXPECT_STREQ(addresses[2].Element, "Additional_Download_URL_2");
    EXPECT_EQ(addresses[2].Address, "http://d.invalid/a.zip");

    // A file without download addresses gives none.
    EXPECT_TRUE(DownloadAddresses(ExtractPadFields("<Program_Version>1</Program_Version>")).empty());
}

}  // namespace
