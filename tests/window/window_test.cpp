#include "wizard_fixture.h"

#include "steps/error_message.h"
#include "steps/wizard_texts.h"
#include "text/display_text.h"

#include <QFileDialog>
#include <QFontMetrics>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <QScreen>
#include <QStandardPaths>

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
        {form->Panel2, form.get(), {0, 0, 496, 59}},
        {form->Panel4, form.get(), {0, 61, 153, 259}},
        {form->Panel3, form.get(), {155, 61, 341, 259}},
        {form->Panel1, form.get(), {0, 322, 496, 38}},
        {form->Image1, form->Panel2, {441, 5, 48, 48}},
        {form->Image2, form->Panel4, {7, 16, 24, 24}},
        {form->Image6, form->Panel4, {7, 144, 24, 24}},
        {form->Label9, form->Panel3, {80, 17, 250, 13}},
        {form->Label10, form->Panel3, {80, 127, 250, 50}},
        {form->Label17, form->Panel3, {8, 176, 321, 41}},
        {form->ProgressBar1, form->Panel3, {8, 231, 321, 16}},
        {form->JvLinkLabel2, form->Panel3, {8, 16, 321, 200}},
        {form->Button2, form->Panel1, {328, 10, 75, 21}},
        {form->Button3, form->Panel1, {412, 10, 75, 21}},
        {form->Button1, form->Panel1, {412, 10, 75, 21}},
    };
    // clang-format on
    for (const auto& place : places) {
        EXPECT_EQ(place.control->parentWidget(), place.parent) << place.control->metaObject()->className();
        EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->metaObject()->className();
    }
    EXPECT_EQ(form->Label11->pos(), QPoint(32, 24));
    EXPECT_EQ(Text(form->Label20), "View instructions");
    EXPECT_EQ(Text(form->Label16), "To continue, click Next.");
    EXPECT_EQ(form->Button2->text().toStdString(), "Next >");
    // Values stay hidden until the PAD file gives them.
    for (QLabel* value : {form->Label4, form->Label7, form->Label22, form->Label13, form->Label10})
        EXPECT_FALSE(value->isVisible());
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    EXPECT_FALSE(form->Button1->isVisible());
    EXPECT_FALSE(form->Image2->isVisible());
    EXPECT_TRUE(form->Image3->pixmap().isNull());
}

TEST_F(WizardTest, LabelsShowDownloadedTextsAsPlainText)
{
    ServePad({});
    Start();
    for (QLabel* label : form->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    form->ShowLabelText(form->Label10, "<b>not bold</b> &amp;");
    EXPECT_EQ(Text(form->Label10), "<b>not bold</b> &amp;");
}

TEST_F(WizardTest, ShowLabelTextIgnoresAnEmptyText)
{
    ServePad({});
    Start();
    form->ShowLabelText(form->Label4, "");
    EXPECT_FALSE(form->Label4->isVisible());
    form->ShowLabelText(form->Label4, "3.1");
    EXPECT_TRUE(form->Label4->isVisible());
    form->ShowLabelText(form->Label4, "");
    EXPECT_TRUE(form->Label4->isVisible());
    EXPECT_EQ(Text(form->Label4), "3.1");
}

TEST_F(WizardTest, LongMultiLineValuesShowQuickly)
{
    ServePad({});
    Start();
    std::string notes;
    for (int i = 0; i < 500000; ++i) notes += "x\r\n";
    const auto started = std::chrono::steady_clock::now();
    form->ShowLabelText(form->Label10, notes);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    const QString shown = form->Label10->text();
    EXPECT_EQ(shown.left(6).toStdString(), "x\nx\nx\n");
    // The label holds the lines it can show, not half a million of them.
    const int fits = form->Label10->height() / form->Label10->fontMetrics().lineSpacing() + 1;
    EXPECT_GE(shown.count(u'\n') + 1, fits);
    EXPECT_LT(shown.size(), 1000);
}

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
        QLabel* label;
        std::string value;
    };
    // clang-format off
    const Case cases[] = {
        {"change notes, words and breaks", form->Label10, words},
        {"change notes, one long word", form->Label10, std::string(20000, 'i')},
        {"change notes, combining marks", form->Label10, accented},
        {"version row, long line", form->Label4, std::string(20000, 'l')},
        {"version row, lines", form->Label4, words},
        {"file name row, Windows-1252", form->Label22, latin1},
        {"message line, long", form->Label17, words},
        {"message line, one paragraph", form->Label17, paragraph},
        {"message line, long file name", form->Label17, "Downloading file: " + std::string(20000, 'a')},
        {"message line, combining marks", form->Label17, accented},
        {"title, grows with its text", form->Label3, words},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A label that grows with its text shows what its panel lets it.
        const auto* sized = dynamic_cast<const TLabel*>(c.label);
        QWidget* seen = sized && sized->AutoSize ? c.label->parentWidget() : c.label;
        form->ShowLabelText(c.label, c.value);
        const QImage cut = seen->grab().toImage();
        EXPECT_LT(c.label->text().size(), 12000) << c.name;
        std::string whole = DisplayUtf8(c.value);
        for (std::size_t at = whole.find("\r\n"); at != std::string::npos; at = whole.find("\r\n", at))
            whole.erase(at, 1);
        c.label->setText(QString::fromStdString(whole));
        if (seen != c.label) c.label->adjustSize();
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
    for (TJvLinkLabel* rich : {form->JvLinkLabel1, form->JvLinkLabel2})
        rich->OnLinkClick = [&clicked](int, const std::string& text) { clicked.push_back(text); };
    const auto rich = [this](Control label, int height, const std::string& markup) {
        if (height > 0) form->SetRichHeight(label, height);
        form->SetRichText(label, "<dynamic>");
        form->UpdateDynamicTag(label, 0, markup);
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
         [&] { form->SetRichText(Control::JvLinkLabel1, WebSiteLinkText("http://127.0.0.1/" + run)); },
         form->JvLinkLabel1, "http://127.0.0.1/" + run},
        {"support address", [&] { rich(Control::JvLinkLabel2, 153, ThankYouText("Sample Notes", run)); },
         form->JvLinkLabel2, "mailto:" + run},
        {"saved path", [&] { rich(Control::JvLinkLabel2, 153, InstructionsText("", "/tmp/saved", run, "Sample Notes")); },
         form->JvLinkLabel2, "/tmp/saved/" + run},
        {"remarks of words",
         [&] { rich(Control::JvLinkLabel2, 153, InstructionsText(words, "/tmp/saved", "a.zip", "Sample Notes")); },
         form->JvLinkLabel2, ""},
        {"remarks of one run",
         [&] { rich(Control::JvLinkLabel2, 153, InstructionsText(run, "/tmp/saved", "a.zip", "Sample Notes")); },
         form->JvLinkLabel2, ""},
        {"message line, file name", [&] { form->ShowLabelText(form->Label17, "Downloading file: " + run); },
         form->Label17, ""},
        {"message line, words", [&] { form->ShowLabelText(form->Label17, words); }, form->Label17, ""},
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
            EXPECT_LT(label->text().size(), 12000) << c.name;
            continue;
        }
        auto* richLabel = static_cast<TJvLinkLabel*>(c.shown);
        const int lineHeight = QFontMetrics(richLabel->font()).height();
        EXPECT_LE(richLabel->TextHeight(),
                  (richLabel->height() + lineHeight - 1) / lineHeight * lineHeight + lineHeight)
            << c.name;
        EXPECT_LT(richLabel->ShownText().size(), 12000u) << c.name;
        if (c.link.empty()) continue;
        clicked.clear();
        static_cast<TJvLinkLabel*>(c.shown)->ActivateLink(0);
        ASSERT_EQ(clicked.size(), 1u) << c.name;
        EXPECT_TRUE(clicked[0] == c.link) << c.name;
    }
}

TEST_F(WizardTest, CancelClosesTheWindow)
{
    ServePad({});
    Start();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

TEST_F(WizardTest, WelcomeLinkOpensThePadInformationPage)
{
    ServePad({});
    Start();
    const auto link = form->JvLinkLabel2->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->JvLinkLabel2, Qt::LeftButton, {}, link->center());
    EXPECT_EQ(opened, (std::vector<std::string>{quilvern::build::PadInfoUrl}));
}

// A folder of this run's own inside the private folder, so that wizards
// running at once never share a file; a new run's start removes the last.
TEST_F(WizardTest, TemporaryFilesGoToAPrivateFolder)
{
    ServePad({});
    Start();
    const std::string privateFolder = root + "/tmp/quilvern-" + std::to_string(geteuid()) + "/";
    const std::string first = Record().TempFolder;
    ASSERT_EQ(first.rfind(privateFolder + "run-", 0), 0u) << first;
    ASSERT_EQ(first.back(), '/');
    struct stat info {};
    ASSERT_EQ(lstat(first.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    form.reset();
    Start();
    EXPECT_NE(Record().TempFolder, first);
    EXPECT_FALSE(fs::exists(first));
}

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
    const std::string chosen = form->BrowseForFolder("Select a folder to save sample-2.0.zip", 1);
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(title, "Select a folder to save sample-2.0.zip");
    EXPECT_EQ(position, expected);
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(desktop).exists()) desktop = QDir::homePath();
    EXPECT_EQ(start, QDir(desktop).absolutePath());
    EXPECT_EQ(chosen, root + "/saved");

    QTimer::singleShot(300, [] {
        if (auto* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    EXPECT_EQ(form->BrowseForFolder("Select a folder to save sample-2.0.zip", 1), "");
}

}  // namespace
