#include "wizard_fixture.h"

#include "files/download_folder.h"
#include "messages/error_message.h"
#include "steps/page_texts.h"
#include "text/display_text.h"

#include <QFileDialog>
#include <QFontMetrics>

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <QScreen>

using namespace quilvern;

namespace {

TEST_F(WizardTest, ControlsStandWhereTheWizardPageHasThem)
{
    ServePad({});
    Start();
    EXPECT_EQ(form->size(), QSize(496, 360));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    struct Place {
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    };
    // clang-format off
    const Place places[] = {
        {form->Header(), form.get(), {0, 0, 496, 59}},
        {form->StepList(), form.get(), {0, 61, 153, 259}},
        {form->MainArea(), form.get(), {155, 61, 341, 259}},
        {form->ButtonBar(), form.get(), {0, 322, 496, 38}},
        {form->Emblem(), form->Header(), {441, 5, 48, 48}},
        {form->StepMark(StepEntry::VerifyConnection), form->StepList(), {7, 16, 24, 24}},
        {form->StepMark(StepEntry::ViewInstructions), form->StepList(), {7, 144, 24, 24}},
        {form->ValueLine(TextLine::InstalledVersion), form->MainArea(), {80, 17, 250, 13}},
        {form->ValueLine(TextLine::ChangeNotes), form->MainArea(), {80, 127, 250, 50}},
        {form->ValueLine(TextLine::Message), form->MainArea(), {8, 176, 321, 41}},
        {form->ProgressBar(), form->MainArea(), {8, 222, 321, 16}},
        {form->Links(LinkText::Page), form->MainArea(), {8, 16, 321, 200}},
        {form->ButtonFor(Button::Next), form->ButtonBar(), {328, 10, 75, 21}},
        {form->ButtonFor(Button::Cancel), form->ButtonBar(), {412, 10, 75, 21}},
        {form->ButtonFor(Button::WebSite), form->ButtonBar(), {412, 10, 75, 21}},
    };
    // clang-format on
    for (const auto& place : places) {
        EXPECT_EQ(place.control->parentWidget(), place.parent) << place.control->metaObject()->className();
        EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->metaObject()->className();
    }
    EXPECT_EQ(form->StepEntryLabel(StepEntry::VerifyConnection)->pos(), QPoint(32, 24));
    EXPECT_EQ(Text(form->StepEntryLabel(StepEntry::ViewInstructions)), "View instructions");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "To continue, click Next.");
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Next >");
    // Values stay hidden until the PAD file gives them.
    for (QLabel* value : {form->ValueLine(TextLine::PadVersion), form->ValueLine(TextLine::ReleaseDate),
                          form->ValueLine(TextLine::FileName), form->ValueLine(TextLine::FileSize),
                          form->ValueLine(TextLine::ChangeNotes)})
        EXPECT_FALSE(value->isVisible());
    EXPECT_FALSE(form->ProgressBar()->isVisible());
    EXPECT_FALSE(form->ButtonFor(Button::WebSite)->isVisible());
    EXPECT_FALSE(Done(StepEntry::VerifyConnection));
    EXPECT_FALSE(Done(StepEntry::GetPadInformation));
}

TEST_F(WizardTest, LabelsShowDownloadedTextsAsPlainText)
{
    ServePad({});
    Start();
    for (QLabel* label : form->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    form->Core().ShowTextLine(TextLine::ChangeNotes, "<b>not bold</b> &amp;");
    EXPECT_EQ(Text(form->ValueLine(TextLine::ChangeNotes)), "<b>not bold</b> &amp;");
}

// A NUL byte in a change note ended the label's text ("before" alone); it
// is shown as the diagnostics write it, and the rest follows.
TEST_F(WizardTest, AChangeNoteWithANulByteShowsBothParts)
{
    using namespace std::string_literals;
    PadContent pad;
    pad.ChangeInfo = "before\0after"s;
    ServePad(pad);
    Start();
    ClickNext();
    ASSERT_EQ(form->Core().Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Text(form->ValueLine(TextLine::ChangeNotes)), "before\\x00after");
}

TEST_F(WizardTest, ShowTextLineIgnoresAnEmptyText)
{
    ServePad({});
    Start();
    form->Core().ShowTextLine(TextLine::PadVersion, "");
    EXPECT_FALSE(form->ValueLine(TextLine::PadVersion)->isVisible());
    form->Core().ShowTextLine(TextLine::PadVersion, "3.1");
    EXPECT_TRUE(form->ValueLine(TextLine::PadVersion)->isVisible());
    form->Core().ShowTextLine(TextLine::PadVersion, "");
    EXPECT_TRUE(form->ValueLine(TextLine::PadVersion)->isVisible());
    EXPECT_EQ(Text(form->ValueLine(TextLine::PadVersion)), "3.1");
}

TEST_F(WizardTest, LongMultiLineValuesShowQuickly)
{
    ServePad({});
    Start();
    std::string notes;
    for (int i = 0; i < 500000; ++i) notes += "x\r\n";
    const auto started = std::chrono::steady_clock::now();
    form->Core().ShowTextLine(TextLine::ChangeNotes, notes);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ValueLabel* label = form->ValueLine(TextLine::ChangeNotes);
    const QString shown = label->text();
    EXPECT_EQ(shown.left(6).toStdString(), "x\nx\nx\n");
    // The notes scroll: the label holds the lines one can scroll to, not
    // half a million of them, and says where it stops.
    const int fits = label->height() / label->fontMetrics().lineSpacing() + 1;
    EXPECT_GE(shown.count(u'\n') + 1, fits);
    EXPECT_LE(shown.count(u'\n'), ValueLabel::ScrollableLines);
    EXPECT_TRUE(label->IsScrolling());
    EXPECT_EQ(label->LaidOutLines(), ValueLabel::ScrollableLines);
    EXPECT_TRUE(label->IsCut());
    label->ScrollToLine(label->LaidOutLines());
    EXPECT_TRUE(label->ShownLines().back().endsWith(QChar(0x2026)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

namespace {

// What a label is given: what it can show, or for the change notes, which
// scroll, what can be scrolled to.
qsizetype GivenAtMost(const QLabel* label)
{
    const auto* value = dynamic_cast<const ValueLabel*>(label);
    return value && value->Scrollable() ? 4 * ValueLabel::ScrollableCharacters : 12000;
}

}  // namespace

// What a label is given of a long value is cut to what it can show: it must
// look exactly as it would with the whole value.
TEST_F(WizardTest, LongValuesLookTheSameAsWhole)
{
    ServePad({});
    Start();
    std::string words;
    for (int i = 0; i < 3000; ++i) words += "word" + std::to_string(i) + (i % 7 ? " " : "\r\n");
    std::string accented;
    for (int i = 0; i < 3000; ++i) accented += "e\xCC\x81\xC3\xA4";
    const std::string latin1(5000, '\xE4');
    std::string paragraph;
    for (int i = 0; i < 3000; ++i) paragraph += "word" + std::to_string(i) + " ";
    // Whatever the alignment, a label shows lines from the start of a text
    // too tall for it (the message line, aligned to the bottom, too).
    struct Case {
        const char* name;
        TextLine line;
        std::string value;
    };
    // clang-format off
    const Case cases[] = {
        {"change notes, words and breaks", TextLine::ChangeNotes, words},
        {"change notes, one long word", TextLine::ChangeNotes, std::string(20000, 'i')},
        {"change notes, combining marks", TextLine::ChangeNotes, accented},
        {"version row, long line", TextLine::PadVersion, std::string(20000, 'l')},
        {"version row, lines", TextLine::PadVersion, words},
        {"file name row, Windows-1252", TextLine::FileName, latin1},
        {"message line, long", TextLine::Message, words},
        {"message line, one paragraph", TextLine::Message, paragraph},
        {"message line, long file name", TextLine::Message, "Downloading file: " + std::string(20000, 'a')},
        {"message line, combining marks", TextLine::Message, accented},
        {"title, grows with its text", TextLine::Title, words},
    };
    // clang-format on
    for (const auto& c : cases) {
        QLabel* label = form->LineLabel(c.line);
        // A label that grows with its text shows what its panel lets it.
        const auto* sized = dynamic_cast<const CaptionLabel*>(label);
        QWidget* seen = sized && sized->GrowsWithText ? label->parentWidget() : label;
        form->Core().ShowTextLine(c.line, c.value);
        const QImage cut = seen->grab().toImage();
        EXPECT_LT(label->text().size(), GivenAtMost(label)) << c.name;
        std::string whole = DisplayUtf8(c.value);
        for (std::size_t at = whole.find("\r\n"); at != std::string::npos; at = whole.find("\r\n", at))
            whole.erase(at, 1);
        label->setText(QString::fromStdString(whole));
        if (seen != label) static_cast<CaptionLabel*>(label)->FitText();
        EXPECT_EQ(seen->grab().toImage(), cut) << c.name;
    }
}

// The sanitizers slow the copies of the whole value that the page keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto FillTimeLimit = std::chrono::milliseconds(1500);
#else
constexpr auto FillTimeLimit = std::chrono::milliseconds(300);
#endif

// A 16 MiB PAD value in any place it reaches the screen: each fills in at
// once (shown and painted), the label is given only what it can show, and
// a link still opens the whole value.
TEST_F(WizardTest, SixteenMebibyteValuesFillInAtOnce)
{
    ServePad({});
    Start();
    form->show();
    const std::size_t size = 16 * 1024 * 1024;
    const std::string run(size, 'a');
    std::string words;
    words.reserve(size + 8);
    while (words.size() < size) words += "word" + std::to_string(words.size() % 97) + " ";
    std::vector<std::string> clicked;
    for (LinkLabel* rich : {form->Links(LinkText::WebSite), form->Links(LinkText::Page)})
        rich->OnLinkClick = [&clicked](int, const std::string& text) { clicked.push_back(text); };
    const auto page = [this](const std::string& markup) {
        form->SetPageTextArea(PageTextArea::AboveMessage);
        form->SetLinkText(LinkText::Page, "<dynamic>");
        form->FillPlaceholder(LinkText::Page, 0, markup);
    };
    struct Case {
        const char* name;
        std::function<void()> fill;
        QWidget* shown;
        std::string link;  // what the first link opens; empty: no link
    };
    // clang-format off
    const Case cases[] = {
        {"web site address",
         [&] { form->SetLinkText(LinkText::WebSite, WebSiteLinkText("http://127.0.0.1/" + run)); },
         form->Links(LinkText::WebSite), "http://127.0.0.1/" + run},
        {"support address", [&] { page(ThankYouText("Sample Notes", run)); },
         form->Links(LinkText::Page), "mailto:" + run},
        {"saved path", [&] { page(InstructionsText("", "/tmp/saved", run, "Sample Notes")); },
         form->Links(LinkText::Page), "/tmp/saved/" + run},
        {"remarks of words",
         [&] { page(InstructionsText(words, "/tmp/saved", "a.zip", "Sample Notes")); },
         form->Links(LinkText::Page), ""},
        {"remarks of one run",
         [&] { page(InstructionsText(run, "/tmp/saved", "a.zip", "Sample Notes")); },
         form->Links(LinkText::Page), ""},
        {"message line, file name", [&] { form->Core().ShowTextLine(TextLine::Message, "Downloading file: " + run); },
         form->ValueLine(TextLine::Message), ""},
        {"message line, words", [&] { form->Core().ShowTextLine(TextLine::Message, words); }, form->ValueLine(TextLine::Message), ""},
        {"change notes", [&] { form->Core().ShowTextLine(TextLine::ChangeNotes, words); }, form->ValueLine(TextLine::ChangeNotes), ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        c.fill();
        (void)c.shown->grab();
        const auto took = std::chrono::steady_clock::now() - started;
        if (std::getenv("QUILVERN_SHOW_TIMES"))
            std::printf("%-26s %8.1f ms\n", c.name, std::chrono::duration<double, std::milli>(took).count());
        EXPECT_LT(took, FillTimeLimit) << c.name;
        // Given, laid out and drawn is what shows, not the value.
        if (auto* label = qobject_cast<QLabel*>(c.shown)) {
            EXPECT_LT(label->text().size(), GivenAtMost(label)) << c.name;
            continue;
        }
        auto* richLabel = static_cast<LinkLabel*>(c.shown);
        const int lineHeight = QFontMetrics(richLabel->font()).height();
        // The page text scrolls: it lays out the lines one can scroll to.
        const int laidOutLines = richLabel == form->Links(LinkText::Page)
                                     ? LinkLabel::ScrollableLines
                                     : (richLabel->height() + lineHeight - 1) / lineHeight + 1;
        EXPECT_LE(richLabel->TextHeight(), laidOutLines * richLabel->LineHeight()) << c.name;
        EXPECT_LT(richLabel->ShownText().size(), 12000u) << c.name;
        if (c.link.empty()) continue;
        clicked.clear();
        static_cast<LinkLabel*>(c.shown)->ActivateLink(0);
        ASSERT_EQ(clicked.size(), 1u) << c.name;
        EXPECT_TRUE(clicked[0] == c.link) << c.name;
    }
}

// A server that does not say the size: a busy bar, not a full one that
// looks finished; with the size, the share in per cent, shown as text.
TEST_F(WizardTest, ProgressShowsBusyUntilTheSizeIsKnownThenPerCent)
{
    ServePad({});
    Start();
    form->ShowProgress(true);
    EXPECT_FALSE(form->CaptionLine(TextLine::Hint)->isVisible());  // beneath the bar
    struct Case {
        int maximum, position;
        int barMaximum, value;
        bool text;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, -1, false},                  // nothing known yet
        {3'000'000, 750'000, 100, 25, true},
        {0, 0, 0, -1, false},                  // the size is no longer told
        {INT_MAX, INT_MAX, 100, 100, true},    // no overflow at the top
        {7, 0, 100, 0, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        form->ProgressBar()->reset();
        form->SetProgress(c.maximum, c.position);
        EXPECT_EQ(form->ProgressBar()->maximum(), c.barMaximum) << c.maximum;
        EXPECT_EQ(form->ProgressBar()->minimum(), 0);
        if (c.barMaximum > 0) {
            EXPECT_EQ(form->ProgressBar()->value(), c.value) << c.maximum;
        }
        EXPECT_EQ(form->ProgressBar()->isTextVisible(), c.text) << c.maximum;
    }
    form->SetProgress(200, 50);
    EXPECT_EQ(form->ProgressBar()->text().toStdString(), "25%");
    form->ShowProgress(false);
    EXPECT_TRUE(form->CaptionLine(TextLine::Hint)->isVisible());
}

TEST_F(WizardTest, CancelClosesTheWindow)
{
    ServePad({});
    Start();
    QTest::mouseClick(form->ButtonFor(Button::Cancel), Qt::LeftButton);
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

TEST_F(WizardTest, WelcomeLinkOpensThePadInformationPage)
{
    ServePad({});
    Start();
    const auto link = form->Links(LinkText::Page)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->Links(LinkText::Page), Qt::LeftButton, {}, link->center());
    EXPECT_EQ(opened, (std::vector<std::string>{quilvern::build::PadInfoUrl}));
}

// A folder of this run's own inside the private folder, so that wizards
// running at once never share a file; a new run's start removes the last.
TEST_F(WizardTest, TemporaryFilesGoToAPrivateFolder)
{
    ServePad({});
    Start();
    const std::string privateFolder = root + "/tmp/quilvern-" + std::to_string(geteuid()) + "/";
    const std::string first = Record().RunFolder;
    ASSERT_EQ(first.rfind(privateFolder + "run-", 0), 0u) << first;
    ASSERT_EQ(first.back(), '/');
    struct stat info {};
    ASSERT_EQ(lstat(first.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    form.reset();
    Start();
    EXPECT_NE(Record().RunFolder, first);
    EXPECT_FALSE(fs::exists(first));
}

// The last character is compared with "." (0x2E) by its code. Letters and the digit "5" (0x35) lie
// above it and get a stop added; "!" (0x21), "-" (0x2D) and "." itself do not. An empty text stays
// empty instead of becoming a lone stop.
TEST(ErrorBox, FullStopIsAddedAfterCharactersSortingAboveIt)
{
    EXPECT_EQ(ErrorBoxText("Cannot open file x.xml"), "Cannot open file x.xml.");
    EXPECT_EQ(ErrorBoxText("'9th' is not a valid integer value"), "'9th' is not a valid integer value.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("Stop!"), "Stop!");
    EXPECT_EQ(ErrorBoxText("a-"), "a-");
    EXPECT_EQ(ErrorBoxText("size 5"), "size 5.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace

namespace {

TEST_F(WizardTest, FolderDialogOpensCentredWithThePromptAndReturnsTheChoice)
{
    ServePad({});
    Start();
    ResetDesktopSeams();
    std::string title;
    QString start;
    QPoint position, expected;
    bool sawDialog = false;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        sawDialog = true;
        title = dialog->windowTitle().toStdString();
        position = dialog->pos();
        start = dialog->directory().absolutePath();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = dialog->frameGeometry().size();
        expected = QPoint(area.width() / 2 - size.width() / 2, area.height() / 2 - size.height() / 2);
        dialog->setDirectory(QString::fromStdString(root + "/saved"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::string chosen = form->Core().ChooseFolder("Select a folder to save sample-2.0.zip");
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(title, "Select a folder to save sample-2.0.zip");
    EXPECT_EQ(position, expected);
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const QString downloads =
        QString::fromStdString(DownloadStartFolder(QDir::homePath().toStdString(), configHome ? configHome : ""));
    EXPECT_EQ(start, QDir(downloads).absolutePath());
    EXPECT_EQ(chosen, root + "/saved");

    QTimer::singleShot(300, [] {
        if (auto* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    EXPECT_EQ(form->Core().ChooseFolder("Select a folder to save sample-2.0.zip"), "");
}

}  // namespace
