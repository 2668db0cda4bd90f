// The check's findings on PAD texts: values as the wizard reads them, one
// case per kind of warning, statuses, the version reason, the JSON form.
#include "messages/wizard_messages.h"
#include "padcheck/pad_report.h"
#include "padcheck/probe_check.h"
#include "padcheck/report_format.h"
#include "version/version_compare.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace quilvern;

using namespace std::string_literals;

namespace {

// A PAD text that the wizard reads without any surprise. Line n of the text
// is Base()[n - 1].
std::vector<std::string> Base()
{
    return {"<XML_DIZ_INFO>",
            "<Program_Version>2.0</Program_Version>",
            "<Primary_Download_URL>https://dl.example.test/tool-2.0.zip</Primary_Download_URL>",
            "<Application_Info_URL>https://www.example.test/tool/</Application_Info_URL>",
            "<Support_Email>help@example.test</Support_Email>",
            "<Program_Release_Year>2024</Program_Release_Year>",
            "<Program_Release_Month>05</Program_Release_Month>",
            "<Program_Release_Day>17</Program_Release_Day>",
            "<File_Size_K>2150</File_Size_K>",
            "<Program_Change_Info>Fixed printing.</Program_Change_Info>",
            "<Company_Name>Example</Company_Name>",
            "</XML_DIZ_INFO>"};
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The base text with line `line` (1-based) replaced.
std::string WithLine(int line, const std::string& replacement)
{
    // The index is not checked, so line has to be from 1 to 12. Each call starts from a fresh
    // base, so replacements do not add up between cases.
    auto lines = Base();
    lines[static_cast<std::size_t>(line - 1)] = replacement;
    return Join(lines);
}

using Found = std::vector<std::pair<std::string, std::size_t>>;  // kind, line

Found KindsAndLines(const PadReport& report)
{
    Found found;
    for (const Warning& w : report.Found) found.emplace_back(w.Kind, w.Line);
    return found;
}

TEST(PadCheckReport, BaseTextHasNoWarningsAndTheWizardGoesOn)
{
    const PadReport report = CheckPadText("base", Join(Base()), std::nullopt);
    EXPECT_EQ(report.Status, WizardGoesOn);
    EXPECT_TRUE(report.Found.empty()) << FormatText(report);
    // The text passed in was a temporary that has ended by now, so the report has to keep alive
    // whatever its Fields refer to.
    EXPECT_EQ(report.Fields.ProgramVersion, "2.0");
    EXPECT_EQ(report.Fields.UpdateFileName, "tool-2.0.zip");
    EXPECT_EQ(report.InfoUrlFrom, "Application_Info_URL");
    EXPECT_EQ(report.SizeShown, "2150 KB");
    EXPECT_EQ(report.DateShown, "2024-05-17");
}

// Status defaults to WizardGoesOn, so a row that leaves it out also states that its fault does not
// stop the wizard.
struct KindCase {
    const char* Name;
    std::string Text;
    Found Expected;
    int Status = WizardGoesOn;
};

TEST(PadCheckReport, EachKindOfWarningWithItsLine)
{
    // clang-format off
    const KindCase cases[] = {
        {"space inside the tag", WithLine(3, "<Primary_Download_URL >https://dl.example.test/a.zip</Primary_Download_URL>"),
         {{"tag-not-recognised", 3}, {"essential-missing", 0}}, WizardStopsOnPad},
        {"attribute in the tag", WithLine(2, "<Program_Version lang=\"en\">2.0</Program_Version>"),
         {{"tag-not-recognised", 2}, {"essential-missing", 0}}, WizardStopsOnPad},
        {"self-closing element", WithLine(5, "<Support_Email />"), {{"tag-not-recognised", 5}}},
        {"self-closing element without a blank", WithLine(2, "<Program_Version/>"),
         {{"tag-not-recognised", 2}, {"essential-missing", 0}}, WizardStopsOnPad},
        {"empty element", WithLine(10, "<Program_Change_Info>  \t</Program_Change_Info>"), {{"empty-element", 10}}},
        {"closing tag without its <", WithLine(9, "<File_Size_K>2150/File_Size_K>"), {{"missing-closing-tag", 9}}},
        {"value running over other markup",
         WithLine(2, "<Program_Version>2.0<Program_Version_Major>2</Program_Version_Major></Program_Version>"),
         {{"missing-closing-tag", 2}}},
        {"a later element with another value",
         WithLine(11, "<Program_Version><?php echo $v; ?></Program_Version>"), {{"later-element-differs", 11}}},
        {"value changed by trimming", WithLine(2, "<Program_Version>\t2.0 \r\n</Program_Version>"),
         {{"value-trimmed", 2}}},
        {"refused scheme", WithLine(3, "<Primary_Download_URL>file:///etc/tool.zip</Primary_Download_URL>"),
         {{"address-refused", 3}}},
        {"no scheme", WithLine(3, "<Primary_Download_URL>dl.example.test/tool.zip</Primary_Download_URL>"),
         {{"address-no-scheme", 3}}},
        {"web site without a scheme",
         WithLine(4, "<Application_Info_URL>www.example.test/tool/</Application_Info_URL>"),
         {{"address-no-scheme", 4}}},
        {"web site that is not a web address",
         WithLine(4, "<Application_Info_URL>mailto:info@example.test</Application_Info_URL>"),
         {{"address-not-opened", 4}}},
        {"support address with its own mailto:", WithLine(5, "<Support_Email>mailto:help@example.test</Support_Email>"),
         {{"address-not-opened", 5}}},
        {"the same in capitals", WithLine(5, "<Support_Email>MAILTO:help@example.test</Support_Email>"),
         {{"address-not-opened", 5}}},
        {"download address ending in a slash",
         WithLine(3, "<Primary_Download_URL>https://dl.example.test/latest/</Primary_Download_URL>"),
         {{"file-name", 3}}},
        {"file name that is no plain name",
         WithLine(3, "<Primary_Download_URL>https://dl.example.test/..</Primary_Download_URL>"), {{"file-name", 3}}},
        {"hidden file name", WithLine(3, "<Primary_Download_URL>https://dl.example.test/.bashrc</Primary_Download_URL>"),
         {{"file-name", 3}}},
        {"file name with a query",
         WithLine(3, "<Primary_Download_URL>https://dl.example.test/get.php?id=7</Primary_Download_URL>"),
         {{"file-name", 3}}},
        {"entity in an address",
         WithLine(3, "<Primary_Download_URL>https://dl.example.test/a?x=1&amp;f=tool.zip</Primary_Download_URL>"),
         {{"file-name", 3}, {"entity-in-address", 3}}},
        {"entity in the file name itself",
         WithLine(3, "<Primary_Download_URL>https://dl.example.test/tool.zip&amp;mirror=2</Primary_Download_URL>"),
         {{"file-name", 3}, {"entity-in-address", 3}}},
        {"size that is not a number", WithLine(9, "<File_Size_K>2,1 MB</File_Size_K>"), {{"size-not-a-number", 9}}},
        {"release day that is not a number", WithLine(8, "<Program_Release_Day>17th</Program_Release_Day>"),
         {{"release-date", 8}}, WizardStopsOnPad},
        {"text that is not UTF-8", WithLine(10, "<Program_Change_Info>Caf\xE9</Program_Change_Info>"),
         {{"not-utf8", 10}}},
        {"web site from the company address, not UTF-8",
         WithLine(4, "<Company_WebSite_URL>https://www.example.test/caf\xE9/</Company_WebSite_URL>"),
         {{"not-utf8", 4}}},
        {"NUL bytes", WithLine(11, std::string("<Company_Name>a\0b</Company_Name>", 33)), {{"not-text", 0}}},
        {"no version at all", WithLine(2, "<Program_Name>Tool</Program_Name>"), {{"essential-missing", 0}},
         WizardStopsOnPad},
    };
    // clang-format on
    for (const KindCase& c : cases) {
        const PadReport report = CheckPadText(c.Name, c.Text, std::nullopt);
        // The whole list has to be equal, so a row also fails when its fault sets off a warning it
        // does not name.
        EXPECT_EQ(KindsAndLines(report), c.Expected) << c.Name << "\n" << FormatText(report);
        EXPECT_EQ(report.Status, c.Status) << c.Name;
    }
}

TEST(PadCheckReport, ReleaseDatesTheWizardDoesNotShow)
{
    // Day 31 of May is fine; day 31 of April is no date.
    PadReport report =
        CheckPadText("april", WithLine(7, "<Program_Release_Month>4</Program_Release_Month>"), std::nullopt);
    EXPECT_TRUE(report.Found.empty());
    auto lines = Base();
    lines[6] = "<Program_Release_Month>4</Program_Release_Month>";
    lines[7] = "<Program_Release_Day>31</Program_Release_Day>";
    report = CheckPadText("april 31", Join(lines), std::nullopt);
    EXPECT_EQ(KindsAndLines(report), (Found{{"release-date", 6}}));
    EXPECT_EQ(report.Status, WizardGoesOn);
    EXPECT_EQ(report.DateShown, "");

    lines = Base();
    lines[7] = "<Program_Release_Day></Program_Release_Day>";
    report = CheckPadText("no day", Join(lines), std::nullopt);
    EXPECT_EQ(KindsAndLines(report), (Found{{"empty-element", 8}, {"release-date", 0}}));
}

TEST(PadCheckReport, BadDateIsTheWizardsErrorBoxEvenWithoutVersion)
{
    auto lines = Base();
    lines[1] = "<Program_Version></Program_Version>";
    lines[6] = "<Program_Release_Month>May</Program_Release_Month>";
    const PadReport report = CheckPadText("bad month", Join(lines), std::string("1.0"));
    // Two things are wrong here, an empty version and a month that is no number. Problem carries
    // the month's message, so the date error has to win over the missing version.
    EXPECT_EQ(report.Status, WizardStopsOnPad);
    EXPECT_EQ(report.Problem, "'May' is not a valid integer value.");
    EXPECT_EQ(report.DateError, report.Problem);
    // An installed version was passed, yet there is no verdict, since the PAD gives no version to
    // compare it with.
    EXPECT_FALSE(report.Verdict);
}

// The tool quotes the wizard's message whole, its NUL written visibly.
TEST(PadCheckReport, BadDateWithANulByteIsQuotedWhole)
{
    auto lines = Base();
    // The literal is split after \0 because a 2 directly behind it would become part of the octal
    // escape. The s suffix keeps the full length; as a plain C string the text would end at the
    // NUL.
    lines[7] = "<Program_Release_Day>1\0"
               "2</Program_Release_Day>"s;
    const PadReport report = CheckPadText("nul day", Join(lines), std::string("1.0"));
    EXPECT_EQ(report.Problem, "'1\0"
                              "2' is not a valid integer value."s);
    // The NUL is expected as the four characters \x00, followed by the digit 2 of the value, with
    // the whole message in double quotes.
    EXPECT_NE(FormatText(report).find("\"'1\\x002' is not a valid integer value.\""), std::string::npos)
        << FormatText(report);
}

TEST(PadCheckReport, ProjectFixturesThroughTheCheck)
{
    // Kinds lists the warnings in report order, repeats included. The second file has no date to
    // show and still goes on. The third stops because its version and its download address are
    // both empty, which is why essential-missing stands twice in its list.
    struct FixtureCase {
        const char* File;
        int Status;
        std::string Version, DownloadUrl, InfoUrl, InfoFrom, FileName, Size, Date;
        std::vector<std::string> Kinds;
    } cases[] = {
        {"full_crlf_bom.xml",
         WizardGoesOn,
         "2.4.1 beta",
         "http://dl.fenwick.example/get.php?file=notes/setup-2.4.1.exe&amp;mirror=2",
         "http://www.fenwick.example/notes/index.php?lang=en&amp;ref=pad",
         "Application_Info_URL",
         "get.php",
         "2150 KB",
         "2008-02-09",
         {"address-not-opened", "value-trimmed", "value-trimmed", "entity-in-address", "value-trimmed", "file-name",
          "entity-in-address"}},
        {"padded_values.xml",
         WizardGoesOn,
         "1.0",
         "https://files.example/goal/latest/",
         "",
         "",
         "",
         "",
         "",
         {"value-trimmed", "value-trimmed", "value-trimmed", "not-utf8", "value-trimmed", "file-name",
          "address-not-opened", "release-date"}},
        {"empty_elements.xml",
         WizardStopsOnPad,
         "",
         "",
         "http://brook.example/",
         "Company_WebSite_URL",
         "",
         "",
         "",
         {"tag-not-recognised", "tag-not-recognised", "release-date", "empty-element", "missing-closing-tag",
          "tag-not-recognised", "tag-not-recognised", "essential-missing", "essential-missing"}},
    };
    for (const FixtureCase& c : cases) {
        const std::string text = ReadWholeFile(std::string(QUILVERN_PAD_FIXTURES) + "/" + c.File);
        // Ends the test with the file's name when nothing could be read, instead of going on to a
        // row of mismatches that say nothing about the cause.
        ASSERT_FALSE(text.empty()) << c.File;
        const PadReport report = CheckPadText(c.File, text, std::nullopt);
        EXPECT_EQ(report.Status, c.Status) << c.File;
        EXPECT_EQ(report.Fields.ProgramVersion, c.Version) << c.File;
        EXPECT_EQ(report.Fields.DownloadUrl, c.DownloadUrl) << c.File;
        EXPECT_EQ(report.Fields.InfoUrl, c.InfoUrl) << c.File;
        EXPECT_EQ(report.InfoUrlFrom, c.InfoFrom) << c.File;
        EXPECT_EQ(report.Fields.UpdateFileName, c.FileName) << c.File;
        EXPECT_EQ(report.SizeShown, c.Size) << c.File;
        EXPECT_EQ(report.DateShown, c.Date) << c.File;
        std::vector<std::string> kinds;
        for (const Warning& w : report.Found) kinds.push_back(w.Kind);
        EXPECT_EQ(kinds, c.Kinds) << c.File << "\n" << FormatText(report);
    }
}

TEST(PadCheckReport, VerdictIsTheWizardsAndTheReasonNamesTheDecidingToken)
{
    // Tokens are compared from the left until one decides. As numbers 10 is greater than 9, though
    // as text it would sort first. "$A" is read as hexadecimal 10 and so equals "10". For 1.0
    // against 1.0.0 the missing installed token is padded to one space, which sorts before "0", so
    // the PAD version is newer. "0b" and "0a" are no numbers and are compared as text.
    struct VersionCase {
        const char* Installed;
        const char* Pad;
        const char* LastReason;  // the line that decides
    } cases[] = {
        {"3.1.4.27", "3.1.5",
         "token 3: PAD \"5\", installed \"4\": compared as numbers, the PAD token is greater: newer"},
        {"3.1.4.27", "3.1.4", "the PAD version has no more tokens, so nothing made it greater: not newer"},
        {"1.0", "1.0.0",
         "token 3: PAD \"0\", installed (none): compared as text, the installed token padded in front "
         "with spaces to the PAD token's length, the PAD token is greater: newer"},
        {"1.9", "1.10", "token 2: PAD \"10\", installed \"9\": compared as numbers, the PAD token is greater: newer"},
        {"1.0b", "1.0a",
         "token 2: PAD \"0a\", installed \"0b\": compared as text, the installed token padded in front "
         "with spaces to the PAD token's length, the PAD token is smaller: not newer"},
        {"1.10", "1.$A", "the PAD version has no more tokens, so nothing made it greater: not newer"},
        {" 2.0 ", "2.0", "the two versions are the same text once trimmed"},
    };
    for (const VersionCase& c : cases) {
        auto lines = Base();
        lines[1] = std::string("<Program_Version>") + c.Pad + "</Program_Version>";
        const PadReport report = CheckPadText("v", Join(lines), std::string(c.Installed));
        ASSERT_TRUE(report.Verdict) << c.Pad;
        // The verdict in the report has to agree with IsNewerVersion for the same pair, or the
        // check would promise something other than what the wizard does.
        EXPECT_EQ(report.Verdict->Newer, IsNewerVersion(c.Installed, c.Pad)) << c.Pad;
        // back() on an empty vector is undefined, so the test has to stop here if there is no
        // reason.
        ASSERT_FALSE(report.Verdict->Reason.empty());
        EXPECT_EQ(report.Verdict->Reason.back(), c.LastReason) << c.Installed << " / " << c.Pad;
        EXPECT_EQ(report.Status, WizardGoesOn);
    }
    // "01" and "1" are equal numbers, then the next token decides.
    const VersionVerdict equalNumbers = ExplainVersion("01.2", "1.3");
    // Two lines are expected, one for each token looked at: token 1 is equal, and token 2 decides
    // with 3 against 2.
    ASSERT_EQ(equalNumbers.Reason.size(), 2u);
    EXPECT_EQ(equalNumbers.Reason[0], "token 1: PAD \"1\", installed \"01\": equal as numbers");
    EXPECT_TRUE(equalNumbers.Newer);
}

TEST(PadCheckReport, ManyAlikeFaultsAreCountedNotListed)
{
    std::string text = Join(Base());
    // The added values run from 0 to 99999 and none of them is the text "2.0", so all 100000
    // differ from the first element.
    for (int i = 0; i < 100000; ++i) text += "<Program_Version>" + std::to_string(i) + "</Program_Version>\n";
    const PadReport report = CheckPadText("many", text, std::nullopt);
    std::size_t differing = 0;
    for (const Warning& w : report.Found) {
        if (w.Kind != "later-element-differs") continue;
        ++differing;
        if (w.Line == 0) {
            EXPECT_EQ(w.Message, std::to_string(100000 - WarningSink::KeptPerKind) +
                                     " more warnings of this kind for this element");
        }
    }
    // The listed warnings plus the one summary.
    EXPECT_EQ(differing, static_cast<std::size_t>(WarningSink::KeptPerKind) + 1);
    EXPECT_EQ(report.Found.front().Line, 13u);  // the first repeat, after the twelve lines of the base
    // The first element gives the value, however many follow it.
    EXPECT_EQ(report.Fields.ProgramVersion, "2.0");
}

TEST(PadCheckReport, JsonHoldsTheSameContent)
{
    auto lines = Base();
    lines[4] = "<Support_Email />";
    lines[9] = "<Program_Change_Info>Caf\xE9 \"new\"</Program_Change_Info>";
    const PadReport report = CheckPadText("pad.xml", Join(lines), std::string("1.9"));
    // The output is parsed and then looked up by key, so the order of keys and the spacing do not
    // matter. Malformed JSON makes parse throw, which fails the test.
    const auto json = nlohmann::json::parse(FormatJson(report));
    EXPECT_EQ(json["source"], "pad.xml");
    // 0 is the number of WizardGoesOn. WizardStopsOnPad is 1, and a PAD that cannot be read gets
    // 2, as checked further down.
    EXPECT_EQ(json["status"], 0);
    EXPECT_EQ(json["values"]["Program_Version"], "2.0");
    // The value is not UTF-8, so its byte E9 is read as Windows-1252 and written as C3 A9. The
    // JSON is thus valid UTF-8 even when the PAD is not.
    EXPECT_EQ(json["values"]["Program_Change_Info"], "Caf\xC3\xA9 \"new\"");  // as the wizard shows it
    EXPECT_EQ(json["values"]["Support_Email"], "");
    EXPECT_EQ(json["InfoUrl"], "https://www.example.test/tool/");
    EXPECT_EQ(json["UpdateFileName"], "tool-2.0.zip");
    EXPECT_EQ(json["sizeShown"], "2150 KB");
    EXPECT_EQ(json["releaseDateShown"], "2024-05-17");
    EXPECT_EQ(json["comparison"]["newer"], true);
    EXPECT_EQ(json["comparison"]["verdict"], "newer: the wizard offers the update");
    // Both sizes are asserted before the entries are indexed: the first ties the JSON to the
    // report, the second to the two faults put in above.
    ASSERT_EQ(json["warnings"].size(), report.Found.size());
    ASSERT_EQ(json["warnings"].size(), 2u);
    EXPECT_EQ(json["warnings"][0]["kind"], "tag-not-recognised");
    EXPECT_EQ(json["warnings"][0]["line"], 5);
    EXPECT_EQ(json["warnings"][0]["element"], "Support_Email");
    EXPECT_EQ(json["warnings"][1]["kind"], "not-utf8");

    // The web site from Company_WebSite_URL is no Application_Info_URL; with
    // no version there is no comparison to give.
    lines = Base();
    lines[1] = "<Program_Name>Tool</Program_Name>";
    lines[3] = "<Company_WebSite_URL>https://www.example.test/</Company_WebSite_URL>";
    const auto company = nlohmann::json::parse(FormatJson(CheckPadText("pad.xml", Join(lines), std::string("1.9"))));
    // values holds what each element gave, so Application_Info_URL stays empty there, while
    // InfoUrl is the address in use and InfoUrlFrom names the element it came from.
    EXPECT_EQ(company["values"]["Application_Info_URL"], "");
    EXPECT_EQ(company["InfoUrl"], "https://www.example.test/");
    EXPECT_EQ(company["InfoUrlFrom"], "Company_WebSite_URL");
    EXPECT_EQ(company["comparison"]["installed"], "1.9");
    // Null and not false: false would say that the versions were compared and the PAD's was not
    // newer.
    EXPECT_TRUE(company["comparison"]["newer"].is_null());

    const auto unreadable = nlohmann::json::parse(FormatJson(UnreadablePad("gone.xml", "gone.xml: No such file")));
    EXPECT_EQ(unreadable["status"], 2);
    EXPECT_EQ(unreadable["problem"], "gone.xml: No such file");
    // With no text there is nothing to report as values, so the key is absent rather than an empty
    // object. Readers of the JSON have to allow for that.
    EXPECT_FALSE(unreadable.contains("values"));
}

TEST(PadCheckReport, ProbeAnswers)
{
    PadFieldValues fields;
    fields.DownloadUrl = "https://dl.example.test/tool.zip";
    fields.FileSizeK = "1000";
    // FileSizeK is 1000, that is 1000 * 1024 = 1024000 bytes, and a size may be up to 10 % off
    // either way. 1126400 is just within the limit, one byte more is reported, and 921600 is the
    // lower edge. 500000 agrees with SizeBytes but not with FileSizeK, so only File_Size_K is
    // named. An empty SizeBytes is not compared, and neither size is when the answer has none.
    struct ProbeCase {
        ProbeAnswer Answer;
        const char* SizeBytes;
        std::vector<std::string> Elements;  // of the warnings
    } cases[] = {
        {{false, "HTTP 404", std::nullopt}, "1024000", {"Primary_Download_URL"}},
        {{true, "", 1024000}, "1024000", {}},
        {{true, "", 1126400}, "1024000", {}},  // exactly 10 % more
        {{true, "", 1126401}, "1024000", {"File_Size_Bytes", "File_Size_K"}},
        {{true, "", 921600}, "", {}},  // 10 % less
        {{true, "", 500000}, "500000", {"File_Size_K"}},
        {{true, "", std::nullopt}, "5", {}},  // no size reported
    };
    for (const ProbeCase& c : cases) {
        // A new sink for each case, so that warnings do not carry over. The probe finds its faults
        // outside the text, which is why an empty text and NoOffset are enough here.
        WarningSink sink("");
        CheckProbeAnswer(c.Answer, fields, c.SizeBytes, WarningSink::NoOffset, sink);
        std::vector<std::string> elements;
        for (const Warning& w : sink.Finish()) elements.push_back(w.Element);
        EXPECT_EQ(elements, c.Elements) << c.SizeBytes << " " << c.Answer.Size.value_or(0);
    }
    WarningSink sink("");
    CheckProbeAnswer({false, "the connection was refused", std::nullopt}, fields, "", WarningSink::NoOffset, sink);
    const Warnings found = sink.Finish();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].Message.find("the connection was refused"), std::string::npos);
}

// The check with the download address asked: the answer reaches the report,
// its warnings point at the download address's line, a failing address turns
// 0 into 1 without hiding an earlier problem, and nothing is asked without
// an address.
TEST(PadCheckReport, ProbedDownloadAddress)
{
    std::vector<std::string> asked;
    // Builds a probe that notes the address it is asked for and gives a fixed answer, so no
    // network is needed. asked is captured by reference and has to outlive the probe. answer is
    // captured by copy because the parameter is gone once answering has returned.
    const auto answering = [&asked](ProbeAnswer answer) {
        return DownloadProbe([&asked, answer](const std::string& address) {
            asked.push_back(address);
            return answer;
        });
    };
    auto lines = Base();
    // 2150 * 1024 = 2201600, so the two sizes in the text agree exactly and an answer of that size
    // gives no warning.
    lines.insert(lines.begin() + 1, "<File_Size_Bytes>2201600</File_Size_Bytes>");
    const std::string text = Join(lines);  // Primary_Download_URL now on line 4

    PadReport report = CheckPadText("pad.xml", text, std::string("1.0"), answering({true, "", 2201600}));
    // Equality with a list of one also shows that the address is asked for just once per check.
    EXPECT_EQ(asked, std::vector<std::string>{"https://dl.example.test/tool-2.0.zip"});
    EXPECT_EQ(report.Status, WizardGoesOn);
    ASSERT_TRUE(report.Probe);
    EXPECT_EQ(report.Probe->Size, 2201600u);
    EXPECT_EQ(KindsAndLines(report), Found{});

    report = CheckPadText("pad.xml", text, std::nullopt, answering({true, "", 3000000}));
    EXPECT_EQ(report.Status, WizardGoesOn);
    EXPECT_EQ(KindsAndLines(report), (Found{{"size-differs", 4}, {"size-differs", 4}}));
    EXPECT_EQ(report.Found[0].Element, "File_Size_Bytes");
    EXPECT_EQ(report.Found[1].Element, "File_Size_K");

    // Also when the installed version is current: users of older ones meet it.
    report = CheckPadText("pad.xml", text, std::string("2.0"), answering({false, "HTTP status 404", std::nullopt}));
    EXPECT_EQ(report.Status, WizardStopsOnPad);
    EXPECT_EQ(report.Problem, messages::DownloadFailed);
    EXPECT_EQ(KindsAndLines(report), (Found{{"download-fails", 4}}));
    EXPECT_NE(FormatText(report).find("Status: 1 (the download of the update fails)"), std::string::npos);
    EXPECT_NE(FormatText(report).find("Download address asked: fails: HTTP status 404"), std::string::npos);

    // The date's error box comes first in the wizard, so it stays the problem.
    report = CheckPadText("pad.xml", WithLine(8, "<Program_Release_Day>1st</Program_Release_Day>"), std::nullopt,
                          answering({false, "HTTP status 404", std::nullopt}));
    EXPECT_EQ(report.Status, WizardStopsOnPad);
    EXPECT_NE(report.Problem, messages::DownloadFailed);

    // asked still holds the addresses of the checks above, which would spoil the test that nothing
    // is asked here.
    asked.clear();
    report = CheckPadText("pad.xml", WithLine(3, "<Primary_Download_URL></Primary_Download_URL>"), std::nullopt,
                          answering({false, "never asked", std::nullopt}));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(report.Probe);
    EXPECT_EQ(report.Problem, messages::PadLacksInformation);

    report = CheckPadText("pad.xml", text, std::nullopt);
    EXPECT_FALSE(report.Probe);
    EXPECT_TRUE(asked.empty());
}

// Texts of one fault repeated to 8 MiB: the check must stay proportional to
// the text (repeated unterminated tags took 140 s at 16 MiB and 23 s at 8
// in a Release build).
TEST(PadCheckReport, HostileTextsTakeTimeInProportionToTheirLength)
{
    // The loop stops at the first length of 8 MiB or more, which is less than one piece beyond it.
    // The reserved space covers that, so the text is never moved while it grows.
    const auto repeated = [](const std::string& piece) {
        std::string text;
        text.reserve((8u << 20) + piece.size());
        while (text.size() < (8u << 20)) text += piece;
        return text;
    };
    // Repeated, these pieces give opening tags without their ">", elements without their end, and
    // closing tags without a start. A search for the absent part can run to the end of the text.
    // Starting such a search anew at every repeat would make the time grow with the square of the
    // length.
    const std::string cases[] = {
        "<Program_Version ",  "<Program_Version/",           "<Program_Version>",   "</Program_Version>",
        "<Program_Version\t", "<Primary_Download_URL lang=", "<Program_Version>1<",
    };
    for (const std::string& piece : cases) {
        // Processor time, so that a busy machine does not fail the test.
        const std::string text = repeated(piece);
        // The clock starts once the text is built, so the time covers the check and both output
        // forms but not the preparation.
        const std::clock_t start = std::clock();
        const PadReport report = CheckPadText("hostile.xml", text, std::string("1.0"));
        const std::string shown = FormatText(report) + FormatJson(report);
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(seconds, 10.0) << '"' << piece << "\" repeated";
        // The output must not grow with the text: one line for each repeat would give hundreds of
        // thousands of them.
        EXPECT_LT(shown.size(), 64u * 1024) << '"' << piece << "\" repeated";
    }
}

// Outside text reaches a terminal only escaped: C0 and C1 controls (some
// terminals obey U+009B as CSI and U+009D as OSC), DEL and bytes that are
// no UTF-8, in values, in the source's name and in reasons. The JSON reads
// back to the same values.
TEST(PadCheckReport, NoControlCharacterReachesTheTerminal)
{
    // The UTF-8 forms of U+009B and U+009D. They are kept as separate strings and joined with +,
    // because in one literal the 2 that follows csi below would be taken as a further digit of the
    // \x escape.
    const std::string csi = "\xC2\x9B", osc = "\xC2\x9D";
    auto lines = Base();
    lines[1] = "<Program_Version>2.0" + csi + "2J</Program_Version>";
    lines[4] = "<Support_Email>" + osc + "0;title\x07" + "\x1b[31m@x\x7f</Support_Email>";
    // E9 followed by a space is not valid UTF-8, so the whole value is read as Windows-1252. That
    // table has no character for 9D and 81; passing them through unchanged would create the C1
    // controls U+009D and U+0081.
    lines[9] = "<Program_Change_Info>Caf\xE9 \x9D\x81 " + csi + "</Program_Change_Info>";
    const PadReport report =
        CheckPadText("pad\x1b]0;name\x07.xml", Join(lines), std::string("1\x1b[2J"), [&](const std::string&) {
            return ProbeAnswer{false, "refused: \x1b[5m" + csi, std::nullopt};
        });
    const PadReport unreadable = UnreadablePad("gone\x1b[2J.xml", "gone\x1b[2J.xml: No such file" + osc);
    for (const PadReport* r : {&report, &unreadable}) {
        const std::string text = FormatText(*r);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // char may be signed, and then the bytes from 80 up would be negative and count as
            // less than 0x20.
            const auto byte = static_cast<unsigned char>(text[i]);
            EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F) << "byte " << int(byte) << " at " << i;
            // U+0080 to U+009F are written in UTF-8 as C2 followed by 80 to 9F. From C2 A0 on the
            // characters are no controls, so they have to pass. The length is tested first to keep
            // the look ahead inside the text.
            const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            EXPECT_FALSE(c1) << "a C1 control at " << i << " in\n" << text;
        }
        const std::string json = FormatJson(*r);
        // JSON allows DEL and the C1 controls to stand unescaped inside a string, so a valid
        // document may still contain them and they are searched for one by one. Raw characters
        // below 0x20 are not allowed in a string, so the parse below catches those.
        EXPECT_EQ(json.find("\x7F"), std::string::npos);
        EXPECT_EQ(json.find(csi), std::string::npos);
        EXPECT_EQ(json.find(osc), std::string::npos);
        EXPECT_NO_THROW(nlohmann::json::parse(json));
    }
    const auto json = nlohmann::json::parse(FormatJson(report));
    EXPECT_EQ(json["values"]["Program_Version"], "2.0" + csi + "2J");
    EXPECT_EQ(json["values"]["Support_Email"], osc + "0;title\x07\x1b[31m@x\x7f");
    EXPECT_EQ(json["source"], "pad\x1b]0;name\x07.xml");
    // The text form spells out a C1 control byte by byte, as \xC2\x9B, while the ordinary
    // characters 2J behind it stay as they are.
    EXPECT_NE(FormatText(report).find("\"2.0\\xC2\\x9B2J\""), std::string::npos) << FormatText(report);
}

}  // namespace
