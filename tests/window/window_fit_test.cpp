#include "desktop_fixture.h"

#include "window/value_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QResource>

#include <cmath>

using namespace quilvern;

namespace {

// The name of the sample program: twelve characters, as long as names run.
const std::string SampleName = "Sample Notes";

// The last line with text.
std::string LastLine(std::string shown)
{
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown.substr(shown.rfind('\n') + 1);
}

// What a wrapped value label is given of a long value is bounded by all
// the lines it can show: bounded by one line's worth, a cut value would
// reach it whole-looking, with neither "…" nor the tooltip.
TEST_F(DesktopTest, AWrappedValueLabelShowsTheCutOfALongValue)
{
    ServePad({});
    StartAs(SampleName);
    auto* notes = static_cast<ValueLabel*>(form->changeNotes);
    ASSERT_TRUE(notes->wordWrap());
    notes->resize(250, 50);
    std::string narrow;
    while (narrow.size() < 2000) narrow += "i ";  // narrow, and free to wrap
    form->Core().ShowTextLine(TextLine::ChangeNotes, narrow);
    ASSERT_TRUE(notes->IsCut()) << notes->text().size() << " characters given";
    EXPECT_TRUE(notes->ShownLines().back().endsWith(QChar(0x2026)));
    EXPECT_FALSE(notes->toolTip().isEmpty());
}

TEST_F(DesktopTest, TheBuiltInFontIsUsedInPixels)
{
    ServePad({});
    StartAs(SampleName);
    EXPECT_EQ(QFontInfo(form->font()).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(form->font().pixelSize(), 11);
}

TEST_F(DesktopTest, TheBuiltInFontFilesAreStoredForReadingInPlace)
{
    // Compressed files would be unpacked into copies at every start.
    ServePad({});
    StartAs(SampleName);
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSans-BoldItalic.ttf"}) {
        const QResource resource(QStringLiteral(":/quilvern/fonts/") + QString::fromLatin1(file));
        ASSERT_TRUE(resource.isValid()) << file;
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << file;
        EXPECT_GT(resource.size(), 100'000) << file;
    }
}

TEST_F(DesktopTest, WelcomeTextFitsItsLabel)
{
    ServePad({});
    StartAs(SampleName);
    const LinkLabel* label = form->pageText;
    EXPECT_LE(label->TextHeight(), label->height()) << "the welcome text is cut:\n" << label->ShownText();
    EXPECT_EQ(LastLine(label->ShownText()), "Before you continue make sure you have an Internet connection.")
        << "the welcome text's last sentence breaks";
}

TEST_F(DesktopTest, ThankYouTextWithSupportAddressFitsItsLabel)
{
    installed = "2.0";
    PadContent pad;
    pad.SupportEmail = "support@sample-notes.example";
    ServePad(pad);
    StartAs(SampleName);
    ClickNext();
    ClickNext();
    const LinkLabel* label = form->pageText;
    ASSERT_EQ(label->height(), 153);
    EXPECT_LE(label->TextHeight(), label->height()) << "the thank-you text is cut:\n" << label->ShownText();
    EXPECT_EQ(LastLine(label->ShownText()), "Support address: mailto:support@sample-notes.example")
        << "the support address breaks";
}

TEST_F(DesktopTest, DefaultInstructionsFitTheirLabelWithThePathReadable)
{
    RunToInstructions(SampleName);
    const LinkLabel* label = form->pageText;
    EXPECT_LE(label->TextHeight(), label->height()) << "the instructions are cut:\n" << label->ShownText();
    const std::string path = root + "/saved/sample-2.0.zip";
    std::string joined = label->ShownText();
    std::erase(joined, '\n');
    EXPECT_NE(joined.find(path + "."), std::string::npos) << "the saved path is not shown whole:\n"
                                                          << label->ShownText();
    for (const QRect& box : label->LinkRects(0))
        EXPECT_LE(box.right(), label->width()) << "the saved path runs past the edge";
}

TEST_F(DesktopTest, CaptionsEndBeforeTheirValues)
{
    ServePad({});
    StartAs(SampleName);
    ClickNext();  // the values are shown
    for (const QLabel* caption :
         {form->installedVersionCaption, form->padVersionCaption, form->releaseDateCaption, form->fileNameCaption,
          form->fileSizeCaption, form->webSiteCaption, form->changeNotesCaption}) {
        const double width = QFontMetricsF(caption->font()).horizontalAdvance(caption->text());
        // At least two pixels between a caption's last letter and its value.
        EXPECT_LE(caption->x() + std::ceil(width), 78) << "\"" << Text(caption) << "\" runs into its value";
        EXPECT_LE(caption->geometry().right(), 79) << "\"" << Text(caption) << "\" overlaps its value";
    }
}

TEST_F(DesktopTest, FinishHintFitsThePanel)
{
    RunToInstructions(SampleName);
    const QLabel* hint = form->hintLine;
    ASSERT_EQ(Text(hint), "For more information, please visit the " + SampleName + " website.");
    const double width = QFontMetricsF(hint->font()).horizontalAdvance(hint->text());
    EXPECT_LE(hint->x() + std::ceil(width), form->mainArea->width()) << "the finish hint loses its end";
    EXPECT_LE(hint->geometry().right(), form->mainArea->width() - 1) << "the finish hint loses its end";
}

TEST_F(DesktopTest, LongValuesEndInAnEllipsisWithTheWholeValueAsTooltip)
{
    PadContent pad;
    pad.Version = "2.0.0.0-" + std::string(60, '7') + "<b>";
    pad.InfoUrl = "http://127.0.0.1:9/" + std::string(40, 'a') + "/" + std::string(60, 'b') + ".html";
    pad.ChangeInfo = "Fixed the printing. Faster start. A new toolbar with large icons. Spell checking in "
                     "twelve languages. Export to PDF and HTML. Many small fixes all over the program.";
    ServePad(pad);
    StartAs(SampleName);
    ClickNext();

    auto* version = static_cast<ValueLabel*>(form->padVersion);
    EXPECT_EQ(Text(version), pad.Version);  // the value itself is kept whole
    ASSERT_TRUE(version->IsCut());
    const QStringList lines = version->ShownLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(version->font()).horizontalAdvance(lines[0]), version->width());
    // Plain text: the markup-like value is escaped, not read.
    EXPECT_NE(version->toolTip().indexOf(QString::fromStdString(pad.Version).toHtmlEscaped()), -1);
    EXPECT_FALSE(version->testAttribute(Qt::WA_TransparentForMouseEvents));

    auto* notes = static_cast<ValueLabel*>(form->changeNotes);
    ASSERT_TRUE(notes->IsCut()) << notes->ShownLines().join("|").toStdString() << " / " << Text(notes);
    const QStringList rows = notes->ShownLines();
    // Whole lines only, so nothing shows below the label or under the
    // instructions text that covers it to 16 + 153.
    EXPECT_LE(rows.size() * QFontMetrics(notes->font()).lineSpacing(), notes->height());
    EXPECT_LE(notes->y() + rows.size() * QFontMetrics(notes->font()).lineSpacing(), 16 + 153);
    EXPECT_TRUE(rows.back().endsWith(QChar(0x2026)));

    // The web site row stays one row high, above the change notes.
    EXPECT_EQ(form->webSiteLink->height(), QFontMetrics(form->webSiteLink->font()).height());
    EXPECT_LE(form->webSiteLink->geometry().bottom(), form->changeNotesCaption->y() - 1);
    EXPECT_NE(form->webSiteLink->toolTip().indexOf(QString::fromStdString(pad.InfoUrl)), -1);

    // A value that fits is shown as it is, with no tooltip.
    auto* size = static_cast<ValueLabel*>(form->fileSize);
    EXPECT_FALSE(size->IsCut());
    EXPECT_EQ(size->ShownLines(), QStringList{QStringLiteral("120 KB")});
    EXPECT_TRUE(size->toolTip().isEmpty());
    EXPECT_TRUE(size->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(DesktopTest, WindowOpensCentredOnTheScreen)
{
    ServePad({});
    StartAs(SampleName);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->pos(), area.topLeft() + QPoint(area.width() / 2 - 496 / 2, area.height() / 2 - 360 / 2));
}

}  // namespace
