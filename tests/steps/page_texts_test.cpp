/*
 * Pins the wording and escaping of the wizard's page texts, the scaling of 64-bit progress counts
 * to an int progress bar, and how the recording page fills placeholders. The text tests pass plain
 * values to free functions and compare the returned markup, so they need no page, server or order
 * of calls. Values taken from a PAD file must come out as visible text, while remarks from the
 * settings keep their markup. Only the last test holds state: a RecordingPage whose placeholders
 * are filled step by step.
 */
#include "steps/progress_scale.h"
#include "steps/recording_page.h"
#include "steps/page_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

using namespace quilvern;

namespace {

TEST(WelcomeText, PiecesEachEndInALineBreakAndLinkThePadPage)
{
    // The two <dynamic> marks must survive in the returned text, because they are filled in later
    // on the page; only the address is put in here.
    const std::string text = WelcomeText("http://127.0.0.1:9/pad-info/");
    EXPECT_TRUE(text.starts_with("<b>Welcome to the Quilvern update wizard.</b>\r\n<p>\r\n"
                                 "This wizard has been designed to help you update <dynamic> to the latest "
                                 "release. \r\nUpdate information will be retrieved from the online PAD file for "
                                 "<dynamic>.\r\n<p>\r\n"));
    EXPECT_NE(text.find("software products.\r\n<p>\r\nFor more information about PAD, please visit<br>\r\n"
                        "<link>http://127.0.0.1:9/pad-info/</link>. \r\n<p>\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("Before you continue make sure you have an Internet connection.\r\n"));
}

TEST(WizardTexts, PadValuesCannotAddMarkup)
{
    // The function supplies the link tags itself, and does so even for an empty address, so the
    // result always has one opening and one closing tag.
    EXPECT_EQ(WebSiteLinkText("http://sample.example/"), "<link>http://sample.example/</link>");
    EXPECT_EQ(WebSiteLinkText(""), "<link></link>");
    // A look-alike host name shows (and so opens) in its IDNA form.
    EXPECT_EQ(WebSiteLinkText("http://\u0440\u0430ypal.example/&lt;"),
              "<link>http://xn--ypal-43d9g.example/&<>lt;</link>");
    EXPECT_EQ(WebSiteLinkText("http://b\u00fccher.example/"), "<link>http://b\u00fccher.example/</link>");
    // A closing tag inside the address would end the link early and let the rest open as a second
    // link. Escaped, the whole value stays the text of a single link.
    EXPECT_EQ(WebSiteLinkText("http://a/</link><link>/usr/bin/xterm"),
              "<link>http://a/&lt;/link&gt;&lt;link&gt;/usr/bin/xterm</link>");

    // The support address goes through the same escaping, with mailto: put in front inside the
    // link, so a value cannot turn itself into a link to a local program.
    const std::string thanks = ThankYouText("Sample App", "help@x</link><br><link>/bin/sh");
    EXPECT_TRUE(thanks.ends_with("<p>Support address: <link>mailto:help@x&lt;/link&gt;&lt;br&gt;&lt;link&gt;/bin/sh"
                                 "</link><br>"));

    // A file name from the PAD file in the saved path, both forms.
    EXPECT_NE(InstructionsText("", "/home/u", "a<b>.zip", "App").find("<link>/home/u/a&lt;b&gt;.zip</link>"),
              std::string::npos);
    EXPECT_NE(InstructionsText("x", "/home/u", "a<b>.zip", "App").find("<br>/home/u/a&lt;b&gt;.zip.<p>x"),
              std::string::npos);
}

TEST(WizardTexts, InstructionsAndThanks)
{
    // Only the remarks vary; folder, file name and program name are the same for each row. Empty
    // remarks give the built-in closing advice and a linked path, other remarks replace both.
    struct Case {
        const char* remarks;
        std::string expected;
    };
    const Case cases[] = {
        {"",
         "<b>Download completed successfully</b><p>The update has been saved to:<br><link>/srv/saved/u.zip</link>.<p>"
         "Before you continue installing, please make sure you close the Sample App program.<p>After Sample App "
         "has been closed you can run the downloaded file."},
        // Settings remarks are markup, trimmed of codes 0 to 32; the path is plain text.
        {" \t<b>Run</b> the <link>installer</link>.\r\n ",
         "<b>Download completed successfully</b><p>The update has been saved to:<br>/srv/saved/u.zip.<p><b>Run</b> "
         "the <link>installer</link>."},
        {"\x01\x1f ok \x7f", "<b>Download completed successfully</b><p>The update has been saved to:<br>"
                             "/srv/saved/u.zip.<p>ok \x7f"},
    };
    // Folder and file name are passed separately and joined with a slash, as in /srv/saved/u.zip.
    for (const auto& c : cases) EXPECT_EQ(InstructionsText(c.remarks, "/srv/saved", "u.zip", "Sample App"), c.expected);

    const std::string thanks =
        "<b>Thank you for using Quilvern.</b><p>The installed version of Sample App on your computer is currently "
        "up-to-date. Please remember to check for new updates frequently.<p>If you have any problems or if you "
        "have any comments or suggestions regarding Sample App, please do contact the author.<p>";
    // Without an address the support line is left out altogether, not shown with an empty link.
    EXPECT_EQ(ThankYouText("Sample App", ""), thanks);
    EXPECT_EQ(ThankYouText("Sample App", "help@sample.example"),
              thanks + "Support address: <link>mailto:help@sample.example</link><br>");
}

TEST(WizardTexts, FinishHint)
{
    EXPECT_EQ(FinishHint("Sample App", true), "For more information, please visit the Sample App website.");
    EXPECT_EQ(FinishHint("Sample App", false), "To close the this Wizard, click Finish.");
}

TEST(ScaleProgress, FitsTheBarKeepingTheShare)
{
    // Held as a 64-bit value so that IntMax + 1 in the rows below does not overflow int.
    constexpr std::uint64_t IntMax = INT_MAX;
    struct Case {
        std::uint64_t progress, progressMax;
        ProgressScale expected;
    };
    // The inputs are given as progress then total, but the expected scale has the total first. For
    // 3<<32 of 4<<32 the total is 2^34, still too large at 2^31, so four halvings are needed: 2^30
    // for the total and 3<<28 for the progress, still three quarters. One of IntMax + 1 needs a
    // single halving, which rounds the progress down to 0.
    const Case cases[] = {
        {0, 0, {0, 0}},
        {5, 100, {100, 5}},
        {IntMax, IntMax, {INT_MAX, INT_MAX}},
        {1, IntMax + 1, {static_cast<int>((IntMax + 1) / 2), 0}},
        {3ull << 32, 4ull << 32, {1 << 30, 3 << 28}},  // halved until the total fits, share kept
        {UINT64_MAX, UINT64_MAX, {INT_MAX, INT_MAX}},
        {UINT64_MAX / 2, UINT64_MAX, {INT_MAX, INT_MAX / 2}},
        {200, 100, {100, 100}},  // past the total: at the total
        {7, 0, {0, 0}},          // unknown total
    };
    for (const auto& c : cases) {
        // Names the failing row in the output, since the compared scales do not show the inputs
        // they came from.
        SCOPED_TRACE(std::to_string(c.progress) + " of " + std::to_string(c.progressMax));
        EXPECT_EQ(ScaleProgress(c.progress, c.progressMax), c.expected);
    }
}

TEST(RecordingPage, ReplacingATextWithLinksNumbersItsPlaceHoldersAnew)
{
    RecordingPage page;
    // Filled before the text is replaced, so that the checks below would show "old" if it were
    // carried over to the new text's second placeholder.
    page.FillPlaceholder(LinkText::Page, 1, "old");
    page.SetLinkText(LinkText::Page, "a<dynamic>b<dynamic>c");
    // Indexes count from 0, so this is the mark between b and c. The first mark is still unfilled
    // and shows as nothing.
    page.FillPlaceholder(LinkText::Page, 1, "<b>two</b>");
    EXPECT_EQ(page.LinksShown(LinkText::Page), "ab<b>two</b>c");
    // Filling index 0 after index 1 shows that the order does not matter, and that a filled-in
    // <dynamic> does not shift the numbering.
    page.FillPlaceholder(LinkText::Page, 0, "<dynamic>");  // content is not searched again
    EXPECT_EQ(page.LinksShown(LinkText::Page), "a<dynamic>b<b>two</b>c");
    page.ShowDate(TextLine::ReleaseDate, {2026, 2, 9});
    EXPECT_EQ(page.Text(TextLine::ReleaseDate), "2026-02-09");
    // A page can be given its own date formatter; the default one writes year-month-day with zero
    // padding, as checked above.
    RecordingPage dayOnly([](const CalendarDate& d) { return std::to_string(d.Day); });
    dayOnly.ShowDate(TextLine::ReleaseDate, {1, 2, 3});
    EXPECT_EQ(dayOnly.Text(TextLine::ReleaseDate), "3");
}

}  // namespace
