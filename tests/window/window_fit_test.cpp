#include "desktop_fixture.h"

#include "window/value_label.h"

#include <QAccessible>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QResource>
#include <QTextLayout>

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

// Where the message line's first line starts in the main area: the change
// notes reach down to there.
int MessageTop(WizardWindow& form)
{
    ValueLabel* message = form.ValueLine(TextLine::Message);
    return message->Row().top() + message->FirstLineTop();
}

// What a wrapped value label is given of a long value is bounded by all
// the lines it can show: bounded by one line's worth, a cut value would
// reach it whole-looking, with neither "…" nor the tooltip. The change
// notes are not cut at all: they scroll, down to their last word.
TEST_F(DesktopTest, AWrappedValueLabelShowsTheCutOfALongValue)
{
    ServePad({});
    StartAs(SampleName);
    std::string narrow;
    while (narrow.size() < 2000) narrow += "i ";  // narrow, and free to wrap
    narrow += "end";
    auto* message = form->ValueLine(TextLine::Message);
    ASSERT_TRUE(message->wordWrap());
    form->Core().ShowTextLine(TextLine::Message, narrow);
    ASSERT_TRUE(message->IsCut()) << message->text().size() << " characters given";
    EXPECT_TRUE(message->ShownLines().back().endsWith(QChar(0x2026)));
    EXPECT_FALSE(message->toolTip().isEmpty());

    auto* notes = static_cast<ValueLabel*>(form->ValueLine(TextLine::ChangeNotes));
    ASSERT_TRUE(notes->wordWrap());
    form->Core().ShowTextLine(TextLine::ChangeNotes, narrow);
    EXPECT_FALSE(notes->IsCut()) << notes->text().size() << " characters given";
    ASSERT_TRUE(notes->IsScrolling());
    EXPECT_TRUE(notes->toolTip().isEmpty());
    EXPECT_FALSE(notes->ShownLines().back().endsWith(QChar(0x2026)));
    notes->ScrollToLine(notes->LaidOutLines());
    EXPECT_TRUE(notes->ShownLines().back().trimmed().endsWith(QStringLiteral("i end")))
        << notes->ShownLines().back().toStdString();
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
    const LinkLabel* label = form->Links(LinkText::Page);
    EXPECT_LE(label->TextHeight(), label->height()) << "the welcome text is cut:\n" << label->ShownText();
    EXPECT_EQ(LastLine(label->ShownText()), "Before you continue make sure you have an Internet connection.")
        << "the welcome text's last sentence breaks";
}

TEST_F(DesktopTest, ThankYouTextWithSupportAddressFitsItsLabel)
{
    RunToThankYou(SampleName, "support@sample-notes.example");
    const LinkLabel* label = form->Links(LinkText::Page);
    ASSERT_EQ(label->height(), 153);
    EXPECT_LE(label->TextHeight(), label->height()) << "the thank-you text is cut:\n" << label->ShownText();
    EXPECT_EQ(LastLine(label->ShownText()), "Support address: mailto:support@sample-notes.example")
        << "the support address breaks";
}

TEST_F(DesktopTest, DefaultInstructionsFitTheirLabelWithThePathReadable)
{
    RunToInstructions(SampleName);
    const LinkLabel* label = form->Links(LinkText::Page);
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
    for (const QLabel* caption : {form->RowCaption(TextLine::InstalledVersion), form->RowCaption(TextLine::PadVersion),
                                  form->RowCaption(TextLine::ReleaseDate), form->RowCaption(TextLine::FileName),
                                  form->RowCaption(TextLine::FileSize), form->RowCaption(LinkText::WebSite),
                                  form->RowCaption(TextLine::ChangeNotes)}) {
        const double width = QFontMetricsF(caption->font()).horizontalAdvance(caption->text());
        // At least two pixels between a caption's last letter and its value.
        EXPECT_LE(caption->x() + std::ceil(width), 78) << "\"" << Text(caption) << "\" runs into its value";
        EXPECT_LE(caption->geometry().right(), 79) << "\"" << Text(caption) << "\" overlaps its value";
    }
}

TEST_F(DesktopTest, FinishHintFitsThePanel)
{
    RunToInstructions(SampleName);
    const QLabel* hint = form->CaptionLine(TextLine::Hint);
    ASSERT_EQ(Text(hint), "For more information, please visit the " + SampleName + " website.");
    const double width = QFontMetricsF(hint->font()).horizontalAdvance(hint->text());
    EXPECT_LE(hint->x() + std::ceil(width), form->MainArea()->width()) << "the finish hint loses its end";
    EXPECT_LE(hint->geometry().right(), form->MainArea()->width() - 1) << "the finish hint loses its end";
}

TEST_F(DesktopTest, LongValuesEndInAnEllipsisWithTheWholeValueAsTooltip)
{
    PadContent pad;
    pad.Version = "2.0.0.0-" + std::string(60, '7') + "<b>";
    pad.InfoUrl = "http://127.0.0.1:9/" + std::string(40, 'a') + "/" + std::string(60, 'b') + ".html";
    pad.ChangeInfo = "Fixed the printing. Faster start. A new toolbar with large icons. Spell checking in "
                     "twelve languages. Export to PDF and HTML. Twice as fast on large files. Fewer questions at the "
                     "first start. Many small fixes all over the program.";
    pad.ChangeInfo += "\r\n" + pad.ChangeInfo;  // longer than the room the message leaves
    ServePad(pad);
    StartAs(SampleName);
    ClickNext();

    auto* version = static_cast<ValueLabel*>(form->ValueLine(TextLine::PadVersion));
    EXPECT_EQ(Text(version), pad.Version);  // the value itself is kept whole
    ASSERT_TRUE(version->IsCut());
    const QStringList lines = version->ShownLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(version->font()).horizontalAdvance(lines[0]), version->width());
    // Plain text: the markup-like value is escaped, not read.
    EXPECT_NE(version->toolTip().indexOf(QString::fromStdString(pad.Version).toHtmlEscaped()), -1);
    EXPECT_FALSE(version->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The change notes are not cut: they scroll, in whole lines, down to
    // the message line, and their last line can be scrolled to.
    auto* notes = static_cast<ValueLabel*>(form->ValueLine(TextLine::ChangeNotes));
    ASSERT_TRUE(notes->IsScrolling()) << notes->ShownLines().join("|").toStdString() << " / " << Text(notes);
    EXPECT_FALSE(notes->IsCut());
    const QStringList rows = notes->ShownLines();
    EXPECT_GE(rows.size(), 4);
    EXPECT_LE(rows.size() * QFontMetrics(notes->font()).lineSpacing(), notes->height());
    EXPECT_LE(notes->y() + rows.size() * QFontMetrics(notes->font()).lineSpacing(), MessageTop(*form));
    EXPECT_FALSE(rows.back().endsWith(QChar(0x2026)));
    notes->ScrollToLine(notes->LaidOutLines());
    EXPECT_TRUE(notes->ShownLines().back().trimmed().endsWith(QStringLiteral("the program.")));

    // The web site row stays one row high, above the change notes.
    EXPECT_EQ(form->Links(LinkText::WebSite)->height(), QFontMetrics(form->Links(LinkText::WebSite)->font()).height());
    EXPECT_LE(form->Links(LinkText::WebSite)->geometry().bottom(), form->RowCaption(TextLine::ChangeNotes)->y() - 1);
    EXPECT_NE(form->Links(LinkText::WebSite)->toolTip().indexOf(QString::fromStdString(pad.InfoUrl)), -1);

    // A value that fits is shown as it is, with no tooltip.
    auto* size = static_cast<ValueLabel*>(form->ValueLine(TextLine::FileSize));
    EXPECT_FALSE(size->IsCut());
    EXPECT_EQ(size->ShownLines(), QStringList{QStringLiteral("120 KB")});
    EXPECT_TRUE(size->toolTip().isEmpty());
    EXPECT_TRUE(size->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Japanese change notes come from a font with higher lines: the rows are
// as far apart as it needs, and still only whole rows show.
TEST_F(DesktopTest, ChangeNotesInJapaneseKeepTheirRowsApart)
{
    PadContent pad;
    pad.Version = "2.0";
    pad.ChangeInfo.clear();
    for (int i = 0; i < 24; ++i)
        pad.ChangeInfo += "\xE5\x8D\xB0\xE5\x88\xB7\xE3\x82\x92\xE4\xBF\xAE\xE6\xAD\xA3";  // 印刷を修正
    ServePad(pad);
    StartAs(SampleName);
    ClickNext();
    auto* notes = static_cast<ValueLabel*>(form->ValueLine(TextLine::ChangeNotes));
    EXPECT_GT(notes->LineSpacing(), QFontMetrics(notes->font()).lineSpacing());
    const QStringList rows = notes->ShownLines();
    ASSERT_GE(rows.size(), 2);
    // Down to the message line, where they scroll.
    EXPECT_LE(notes->y() + rows.size() * notes->LineSpacing(), MessageTop(*form));
    EXPECT_TRUE(notes->IsScrolling());
    EXPECT_FALSE(notes->IsCut());
    EXPECT_FALSE(rows.back().endsWith(QChar(0x2026)));
}

TEST_F(DesktopTest, WindowOpensCentredOnTheScreen)
{
    ServePad({});
    StartAs(SampleName);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->pos(), area.topLeft() + QPoint(area.width() / 2 - 496 / 2, area.height() / 2 - 360 / 2));
}

// The rows where a value needs a taller fallback font than the built-in one.
struct ScriptCase {
    const char* name;
    std::string version, notes;
};
// clang-format off
const ScriptCase ScriptCases[] = {
    {"Chinese and Japanese", "2.1.0 \xE6\x9B\xB4\xE6\x96\xB0\xE7\x89\x88",  // 更新版
     "\xE6\x9B\xB4\xE6\x96\xB0\xE5\x86\x85\xE5\xAE\xB9\xEF\xBC\x9A\xE6\xA4\x9C\xE7\xB4\xA2\xE3\x81\x8C\xE9\x80\x9F"
     "\xE3\x81\x8F\xE3\x81\xAA\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"},  // 更新内容：検索が速くなりました。
    {"Korean", "2.1 \xEC\x97\x85\xEB\x8D\xB0\xEC\x9D\xB4\xED\x8A\xB8",  // 업데이트
     "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEC\x97\x85\xEB\x8D\xB0\xEC\x9D\xB4\xED\x8A\xB8 \xEB\x85\xB8\xED\x8A\xB8"},
    {"Arabic", "\xD9\xA2\xD9\xAB\xD9\xA1",  // ٢٫١
     "\xD8\xA8\xD8\xAD\xD8\xAB \xD8\xA3\xD8\xB3\xD8\xB1\xD8\xB9 \xD9\x88\xD8\xA5\xD8\xB5\xD9\x84\xD8\xA7\xD8\xAD\xD8\xA7\xD8\xAA"},
};
// clang-format on

// How far the fonts the text is drawn in reach above and below the baseline.
std::pair<double, double> Extent(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return {line.ascent(), line.descent()};
}

// Ink in the first or last pixel row of the text (left of `width`): glyphs
// cut at the label's edge.
bool InkAtTopOrBottom(QWidget* widget, int width = 0)
{
    const QImage image = widget->grab().toImage();
    if (width <= 0) width = image.width();
    const QRgb background = image.pixel(width - 1, image.height() / 2);
    for (const int y : {0, image.height() - 1})
        for (int x = 0; x < width; ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

TEST_F(DesktopTest, TheFontsForCjkAndArabicAreInstalled)
{
    // The package recommends them; without them these scripts show as boxes.
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK JP"))) << "fonts-noto-cjk is missing";
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans Arabic"))) << "fonts-noto-core is missing";
}

TEST_F(DesktopTest, ValuesInOtherScriptsSitOnTheirCaptionsBaselineUncut)
{
    for (const ScriptCase& c : ScriptCases) {
        SCOPED_TRACE(c.name);
        ServePad({});
        StartAs(SampleName);
        ClickNext();
        ValueLabel* version = form->ValueLine(TextLine::PadVersion);
        ValueLabel* notes = form->ValueLine(TextLine::ChangeNotes);
        // On the built-in font's baseline, as a Latin value (and the caption).
        const int latinBaseline = version->y() + version->Baseline();
        const int latinNotesBaseline = notes->y() + notes->Baseline();
        const QRect latinRow = version->geometry();
        form->Core().ShowTextLine(TextLine::PadVersion, c.version);
        form->Core().ShowTextLine(TextLine::ChangeNotes, c.notes);
        for (ValueLabel* value : {version, notes}) {
            const auto [ascent, descent] = Extent(value->ShownLines().value(0), value->font());
            EXPECT_LE(std::ceil(ascent), value->Baseline()) << "the tops are cut: " << Text(value);
            EXPECT_LE(value->Baseline() + std::ceil(descent), value->height())
                << "the bottoms are cut: " << Text(value);
            EXPECT_FALSE(InkAtTopOrBottom(value)) << Text(value);
        }
        EXPECT_EQ(version->y() + version->Baseline(), latinBaseline);
        EXPECT_EQ(notes->y() + notes->Baseline(), latinNotesBaseline);
        // Reaching above and below the row, never into the next value's text.
        EXPECT_LT(version->geometry().bottom(),
                  form->ValueLine(TextLine::ReleaseDate)->y() + form->ValueLine(TextLine::ReleaseDate)->Baseline() - 8);
        EXPECT_GE(version->geometry().top(), latinRow.top() - 4);
        // The notes' rows stay above the instructions text that covers them.
        const auto [ascent, descent] = Extent(notes->ShownLines().value(0), notes->font());
        const int rowHeight = static_cast<int>(std::ceil(ascent) + std::ceil(descent));
        EXPECT_LE(notes->y() + notes->Baseline() - std::ceil(ascent) + notes->ShownLines().size() * rowHeight,
                  16 + 153);
        form.reset();
    }
}

TEST_F(DesktopTest, PageTextLinesAreAsHighAsTheFontsOfAScriptName)
{
    // A program named in Chinese: the welcome text's lines take the height
    // of the fallback font, and the text scrolls rather than cutting lines.
    const std::string name =
        "\xE7\xAC\x94\xE8\xAE\xB0\xE6\x9C\xAC \xE4\xB8\x93\xE4\xB8\x9A\xE7\x89\x88";  // 笔记本 专业版
    ServePad({});
    StartAs(name);
    LinkLabel* text = form->Links(LinkText::Page);
    const auto [ascent, descent] = Extent(QString::fromStdString(name), text->font());
    EXPECT_GE(text->LineHeight(), std::ceil(ascent + descent));
    EXPECT_FALSE(InkAtTopOrBottom(text, text->width() - 20));
    // Taller lines: more than the place holds, so the rest scrolls into view.
    ASSERT_GT(text->TextHeight(), text->height());
    ASSERT_TRUE(text->IsScrolling());
    text->ScrollToLine(1000);
    EXPECT_GT(text->FirstShownLine(), 0);
    EXPECT_TRUE(Flatten(text->ShownText()).ends_with("Before you continue make sure you have an Internet connection."));
}

// Sixty characters, as long as a product's full name runs.
const std::string LongName = "Sample Notes Professional Edition for Writers and Editors 20";

TEST_F(DesktopTest, ALongNameEndsInAnEllipsisBeforeTheEmblemAndTheEdge)
{
    ASSERT_EQ(LongName.size(), 60u);
    RunToInstructions(LongName);
    // The hint, the wizard's own words, takes a second line for such a name
    // and is cut only for a name longer than both lines.
    CaptionLabel* hint = form->CaptionLine(TextLine::Hint);
    EXPECT_FALSE(hint->IsCut());
    EXPECT_EQ(hint->ShownLines().size(), 2);
    EXPECT_TRUE(hint->toolTip().isEmpty());
    const std::string longerName = LongName + " " + LongName;
    form->ShowText(TextLine::Hint, "For more information, please visit the " + longerName + " website.");
    struct Line {
        CaptionLabel* label;
        int rightEdge;  // what it may not run under
        std::string whole;
    };
    const Line lines[] = {
        {form->CaptionLine(TextLine::Title), form->Emblem()->x(), "Check the latest version of: " + LongName},
        {hint, form->MainArea()->width() - 8, "For more information, please visit the " + longerName + " website."},
    };
    for (const Line& line : lines) {
        EXPECT_EQ(Text(line.label), line.whole);  // kept whole
        EXPECT_TRUE(line.label->IsCut()) << line.whole;
        EXPECT_LE(line.label->geometry().right(), line.rightEdge - 1) << line.whole;
        // The whole text as a plain tooltip and as the accessible name.
        EXPECT_NE(line.label->toolTip().indexOf(QString::fromStdString(line.whole).toHtmlEscaped()), -1);
        EXPECT_FALSE(line.label->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(line.label)->text(QAccessible::Name).toStdString(), line.whole);
        // Drawn ending in "…".
        EXPECT_TRUE(line.label->ShownLines().back().endsWith(QChar(0x2026)));
        const QString shown = line.label->fontMetrics().elidedText(line.label->text(), Qt::ElideRight,
                                                                   line.label->contentsRect().width());
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    }
    // A name that fits is not cut and has no tooltip.
    form->ShowText(TextLine::Title, "Check the latest version of: " + SampleName);
    EXPECT_FALSE(form->CaptionLine(TextLine::Title)->IsCut());
    EXPECT_TRUE(form->CaptionLine(TextLine::Title)->toolTip().isEmpty());
}

TEST_F(DesktopTest, WithALongNameTheThankYouTextShowsWholeLinesAndTheSupportLinkStaysReachable)
{
    const std::string support = "support@sample-notes-professional-edition.example";
    RunToThankYou(LongName, support);
    LinkLabel* text = form->Links(LinkText::Page);
    ASSERT_EQ(text->height(), 153);
    // Only whole lines are drawn: the rows below the last whole line show
    // nothing but the background.
    const int whole = text->height() / text->LineHeight() * text->LineHeight();
    const QImage image = text->grab().toImage();
    const QRgb background = image.pixel(0, image.height() - 1);
    for (int y = whole; y < image.height(); ++y)
        for (int x = 0; x < image.width() - 20; ++x)
            ASSERT_EQ(image.pixel(x, y), background) << "a line cut through its letters at y " << y;
    // The support address can be reached from the keyboard and clicked,
    // scrolled into view where it does not fit.
    ASSERT_EQ(text->LinkCount(), 1);
    text->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(text->FocusedLink(), 0);
    const QRect link = text->LinkRects(0).back();
    EXPECT_GE(link.top(), 0);
    EXPECT_LE(link.bottom(), text->height() - 1);
    QTest::mouseClick(text, Qt::LeftButton, {}, link.center());
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:" + support}));
}

// The message line holds three lines; a longer message shows its first
// whole lines, the last ending in "…", the whole message as tooltip, and
// is still drawn at the bottom of its place, above the hint.
TEST_F(DesktopTest, ALongMessageShowsWholeLinesEndingInAnEllipsis)
{
    ServePad({});
    StartAs(SampleName);
    std::string name;
    for (int i = 0; i < 40; ++i) name += "part" + std::to_string(i) + " ";
    const std::string message = "Downloading file: " + name;
    form->Core().ShowTextLine(TextLine::Message, message);
    ValueLabel* line = form->ValueLine(TextLine::Message);
    const QStringList rows = line->ShownLines();
    EXPECT_EQ(rows.size(), 3);
    EXPECT_TRUE(line->IsCut());
    EXPECT_TRUE(rows.back().endsWith(QChar(0x2026)));
    EXPECT_NE(line->toolTip().indexOf(QStringLiteral("part39")), -1);
    // Drawn whole: nothing in the label's top rows above the first line.
    const QImage image = line->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, 0);
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, 0), background) << "cut through at x " << x;
    // A short message: one line at the bottom, as before.
    form->Core().ShowTextLine(TextLine::Message, "A new version of " + SampleName + " is available!");
    EXPECT_EQ(line->ShownLines().size(), 1);
    EXPECT_FALSE(line->IsCut());
}

}  // namespace
