// The window in every language of the catalogues: every text of every page
// fits its place with the fonts the user will have (the built-in font, and
// the system's for Chinese, Japanese and Arabic), and a right-to-left
// language mirrors the window.
#include "desktop_fixture.h"
#include "spoken_language.h"

#include "messages/wizard_messages.h"
#include "steps/page_texts.h"
#include "text/translation.h"
#include "window/window_language.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace quilvern;

namespace {

// The name of the sample program: twelve characters, as long as names run.
const std::string SampleName = "Sample Notes";

// The languages of the catalogues, and English.
std::vector<std::string> Languages()
{
    std::vector<std::string> languages{"en"};
    std::stringstream list(QUILVERN_LANGUAGES);
    for (std::string language; std::getline(list, language, ',');) languages.push_back(language);
    return languages;
}

// The wizard's and Qt's texts and the window's direction in one language.
class WindowLanguage {
public:
    explicit WindowLanguage(const std::string& language)
        : spoken_(std::make_unique<SpokenLanguage>(language, QUILVERN_LOCALE_FOLDER))
    {
        UseUsersLanguageInQt();
    }
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;
    ~WindowLanguage()
    {
        spoken_.reset();
        UseUsersLanguageInQt();
    }

private:
    std::unique_ptr<SpokenLanguage> spoken_;
};

// One text in its place: how much of the room it takes, in pixels.
struct Fit {
    std::string language;
    std::string place;
    std::string text;
    char dimension;  // 'w' for a width, 'h' for a height
    int used;
    int available;
    std::string fonts;  // the fonts the text was drawn in, on this machine
};

// The text laid out in `font` on one line, as the window draws it: the
// fonts fontconfig resolves for each of its scripts (the window's font,
// the fallback this machine has for CJK or Arabic), and how wide it is.
struct Resolved {
    double width = 0;
    std::string fonts;
};
Resolved Resolve(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    Resolved resolved{line.naturalTextWidth(), {}};
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        if (!families.contains(run.rawFont().familyName())) families.push_back(run.rawFont().familyName());
    resolved.fonts = families.join(QStringLiteral(", ")).toStdString();
    return resolved;
}

std::vector<Fit>& FitTable()
{
    static std::vector<Fit> table;
    return table;
}

class WindowLanguageTest : public DesktopTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Prints the worst case of each language; the whole table goes to the
    // file QUILVERN_FIT_TABLE names, when set.
    static void TearDownTestSuite()
    {
        std::vector<std::string> languages;
        for (const Fit& fit : FitTable())
            if (std::find(languages.begin(), languages.end(), fit.language) == languages.end())
                languages.push_back(fit.language);
        for (const std::string& language : languages) {
            const Fit* worst = nullptr;
            for (const Fit& fit : FitTable())
                if (fit.language == language && (!worst || fit.used * worst->available > worst->used * fit.available))
                    worst = &fit;
            std::printf("fit %-6s worst: %-14s %c %4d / %4d  %s  [%s]\n", language.c_str(), worst->place.c_str(),
                        worst->dimension, worst->used, worst->available, worst->text.substr(0, 60).c_str(),
                        worst->fonts.c_str());
        }
        if (const char* path = std::getenv("QUILVERN_FIT_TABLE")) {
            std::ofstream out(path, std::ios::app);
            for (const Fit& fit : FitTable()) {
                std::string text = fit.text;  // one row a text
                std::replace(text.begin(), text.end(), '\n', ' ');
                out << fit.language << '\t' << fit.place << '\t' << fit.dimension << '\t' << fit.used << '\t'
                    << fit.available << '\t' << text << '\t' << fit.fonts << '\n';
            }
        }
        FitTable().clear();
    }

    void Expect(const std::string& place, const std::string& text, char dimension, int used, int available,
                const std::string& fonts = {})
    {
        FitTable().push_back({GetParam(), place, text, dimension, used, available, fonts});
        EXPECT_LE(used, available) << GetParam() << ": " << place << " \"" << text << "\" needs " << used << " of "
                                   << available << (dimension == 'w' ? " pixels of width" : " pixels of height");
    }

    // A caption that grows with its text, on one line.
    void ExpectLine(const std::string& place, const QLabel* label, int available)
    {
        const Resolved resolved = Resolve(label->text(), label->font());
        Expect(place, Text(label), 'w', static_cast<int>(std::ceil(resolved.width)), available, resolved.fonts);
    }

    // A hint: the wizard's own words, on one or two lines in the main area,
    // never cut; each line as wide as it is drawn, in the fonts resolved.
    void ExpectHint(const std::string& text)
    {
        form->ShowText(TextLine::Hint, text);
        const CaptionLabel* label = form->CaptionLine(TextLine::Hint);
        EXPECT_FALSE(label->IsCut()) << GetParam() << ": the hint \"" << text << "\" is cut";
        const QStringList lines = label->ShownLines();
        EXPECT_LE(lines.size(), 2) << text;
        EXPECT_LE(label->width(), label->MaxWidth) << text;
        QString joined = lines.join(QString());
        joined.remove(QLatin1Char(' '));
        EXPECT_EQ(joined, QString::fromStdString(text).remove(QLatin1Char(' '))) << "lost from the hint";
        for (const QString& line : lines) {
            const Resolved resolved = Resolve(line, label->font());
            Expect("hint", text, 'w', static_cast<int>(std::ceil(resolved.width)),
                   label->MaxWidth - label->contentsMargins().left() - label->contentsMargins().right(),
                   resolved.fonts);
        }
        Expect("hint", text, 'h', label->geometry().bottom() + 1, form->MainArea()->height());
        EXPECT_GE(label->y(), form->ValueLine(TextLine::Message)->geometry().bottom()) << "over the message: " << text;
    }

    // A text shown in a caption line of the window.
    void ExpectShown(const std::string& place, TextLine line, const std::string& text, int available)
    {
        form->ShowText(line, text);
        ExpectLine(place, form->LineLabel(line), available);
    }

    // A message in the word-wrapped message line, aligned to its bottom.
    void ExpectMessage(const std::string& place, const std::string& text)
    {
        form->ShowText(TextLine::Message, text);
        const QLabel* label = form->ValueLine(TextLine::Message);
        Expect(place, Text(label), 'h', label->heightForWidth(label->width()), label->height());
    }

    void ExpectButton(const std::string& place, QPushButton* button, const std::string& caption)
    {
        button->setText(QString::fromStdString(caption));
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        Expect(place, caption, 'w', width, contents.width());
    }

    void ExpectPageText(const std::string& place)
    {
        const LinkLabel* label = form->Links(LinkText::Page);
        Expect(place, Flatten(label->ShownText()), 'h', label->TextHeight(), label->height());
    }
};

TEST_P(WindowLanguageTest, EveryTextFitsItsPlace)
{
    WindowLanguage language(GetParam());
    ASSERT_EQ(CatalogueLanguage(), GetParam() == "en" ? "" : GetParam()) << "no catalogue for " << GetParam();

    // The welcome page, and the captions that never change.
    ServePad({});
    StartAs(SampleName);
    ExpectPageText("welcome");
    // The title and the headlines end before the emblem.
    constexpr int BesideTheEmblem = 441 - 8 - 2;
    ExpectLine("title", form->CaptionLine(TextLine::Title), BesideTheEmblem);
    for (const char* headline : {messages::VerifyingConnection, messages::RetrievingPad, messages::ComparingVersions,
                                 messages::DownloadingUpdate, messages::InstructionsHeadline})
        ExpectShown("headline", TextLine::StepHeadline, Translate(headline), BesideTheEmblem);
    ExpectShown("headline", TextLine::StepHeadline, messages::UpToDateHeadline(SampleName), BesideTheEmblem);
    // Step entries end inside the step list, captions two pixels before
    // their values.
    for (StepEntry entry : {StepEntry::VerifyConnection, StepEntry::GetPadInformation, StepEntry::CompareVersions,
                            StepEntry::DownloadUpdate, StepEntry::ViewInstructions})
        ExpectLine("step", form->StepEntryLabel(entry), 153 - 32 - 2);
    for (const QLabel* caption : {form->RowCaption(TextLine::InstalledVersion), form->RowCaption(TextLine::PadVersion),
                                  form->RowCaption(TextLine::ReleaseDate), form->RowCaption(TextLine::FileName),
                                  form->RowCaption(TextLine::FileSize), form->RowCaption(LinkText::WebSite),
                                  form->RowCaption(TextLine::ChangeNotes)})
        ExpectLine("caption", caption, 80 - 8 - 2);
    // Hints wrap in the main area, below the message line.
    ExpectHint(Text(form->CaptionLine(TextLine::Hint)));
    for (const char* hint :
         {messages::CloseWithCancel, messages::CloseWithFinish, messages::DownloadWithNext, messages::TryAgainOrCancel})
        ExpectHint(Translate(hint));
    ExpectHint(FinishHint(SampleName, true));
    ExpectHint(FinishHint(SampleName, false));
    // Messages fill at most the message line's three rows.
    ExpectMessage("message", messages::Translated(messages::NotConnectedLines));
    ExpectMessage("message", messages::Translated(messages::DownloadFailedLines));
    for (const char* message : {messages::PadNotAvailable, messages::PadLacksInformation,
                                messages::SaveFailedAtLocation, messages::SaveFailed})
        ExpectMessage("message", Translate(message));
    ExpectMessage("message", messages::NewVersionAvailable(SampleName));
    ExpectMessage("message", messages::UpToDateMessage(SampleName));
    ExpectMessage("message", messages::DownloadingFile("sample-notes-2.1.0-update.zip"));
    for (const auto& [place, line, text] :
         {std::tuple{"value", TextLine::FileSize, messages::FileSizeText("120")},
          std::tuple{"value", TextLine::PadVersion, std::string(Translate("unknown"))}})
        ExpectShown(place, line, text, 250);
    // The buttons' captions.
    ExpectButton("button", form->ButtonFor(Button::Next), Translate("&Next >"));
    ExpectButton("button", form->ButtonFor(Button::Next), Translate(messages::FinishCaption));
    ExpectButton("button", form->ButtonFor(Button::Cancel), Translate("&Cancel"));
    ExpectButton("button", form->ButtonFor(Button::WebSite), Translate("&Web site"));

    // The box beside the buttons, on one line.
    const QCheckBox* box = form->ChoiceBox(Choice::SkipVersion);
    Expect("check box", box->text().toStdString(), 'w', box->sizeHint().width(), box->width());

    // The thank-you page with a support address.
    RunToThankYou(SampleName, "support@sample-notes.example");
    ASSERT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), messages::UpToDateHeadline(SampleName));
    ExpectPageText("thank-you");

    // The default instructions, with the saved file's path readable whole.
    installed = "1.0";
    ServePad({});
    StartAs(SampleName);
    ClickNext();
    folderChoices = {root + "/saved"};
    ClickNext();
    ASSERT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), Translate(messages::InstructionsHeadline));
    ExpectPageText("instructions");
    const std::string path = root + "/saved/sample-2.0.zip";
    std::string joined = form->Links(LinkText::Page)->ShownText();
    std::erase(joined, '\n');
    EXPECT_NE(joined.find(path), std::string::npos) << "the saved path is not shown whole:\n"
                                                    << form->Links(LinkText::Page)->ShownText();
    for (const QRect& box : form->Links(LinkText::Page)->LinkRects(0)) {
        EXPECT_GE(box.left(), 0) << "the saved path runs past the edge";
        EXPECT_LE(box.right(), form->Links(LinkText::Page)->width()) << "the saved path runs past the edge";
    }
}

// In every language Alt with the letter the translator marked is the
// button's key (pressed on a real X server: tools/desktop_window_check.sh),
// and the buttons side by side have different keys.
TEST_P(WindowLanguageTest, TheButtonsMnemonicsAreTheTranslators)
{
    WindowLanguage language(GetParam());
    ServePad({});
    StartAs(SampleName);
    QPushButton* next = form->ButtonFor(Button::Next);
    QPushButton* cancel = form->ButtonFor(Button::Cancel);
    QPushButton* webSite = form->ButtonFor(Button::WebSite);
    auto marked = [](const char* caption) {
        const QString text = QString::fromUtf8(caption);
        return QKeySequence(
            QKeyCombination(Qt::AltModifier, Qt::Key(text.at(text.indexOf(u'&') + 1).toUpper().unicode())));
    };
    EXPECT_EQ(next->shortcut(), marked(Translate("&Next >"))) << Caption(next);
    EXPECT_EQ(cancel->shortcut(), marked(Translate("&Cancel"))) << Caption(cancel);
    EXPECT_EQ(webSite->shortcut(), marked(Translate("&Web site"))) << Caption(webSite);
    EXPECT_NE(next->shortcut(), cancel->shortcut());
    form->SetButtonCaption(Button::Next, Translate(messages::FinishCaption));
    EXPECT_EQ(next->shortcut(), marked(Translate(messages::FinishCaption))) << Caption(next);
    EXPECT_NE(next->shortcut(), webSite->shortcut());
    EXPECT_NE(next->shortcut(), cancel->shortcut());
}

// The mirrored place of a control placed at `logical` in a left-to-right window.
QRect Mirrored(const QRect& logical, const QWidget* parent)
{
    return {parent->width() - logical.x() - logical.width(), logical.y(), logical.width(), logical.height()};
}

// Alt with a letter presses one control only: the box's mnemonic, marked by
// its translator, is none of the buttons' on that page.
TEST_P(WindowLanguageTest, TheSkipBoxHasAMnemonicOfItsOwn)
{
    WindowLanguage language(GetParam());
    ServePad({});
    StartAs(SampleName);
    ClickNext();
    ASSERT_EQ(form->Core().Record().NextStep, Step::DownloadUpdate);
    const QCheckBox* box = form->ChoiceBox(Choice::SkipVersion);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text().count(QLatin1Char('&')), 1) << box->text().toStdString();
    EXPECT_FALSE(box->shortcut().isEmpty()) << box->text().toStdString();
    for (const Button button : {Button::Next, Button::Cancel})
        EXPECT_NE(box->shortcut(), form->ButtonFor(button)->shortcut())
            << box->text().toStdString() << " and " << form->ButtonFor(button)->text().toStdString();
}

TEST_F(DesktopTest, InArabicTheWindowIsMirrored)
{
    WindowLanguage language("ar");
    ServePad({});
    StartAs(SampleName);
    ASSERT_TRUE(form->isRightToLeft());
    struct Place {
        QWidget* control;
        QRect logical;  // where it stands left to right
    };
    // clang-format off
    const Place places[] = {
        {form->StepList(), {0, 61, 153, 259}},
        {form->MainArea(), {155, 61, 341, 259}},
        {form->StepListRule(), {153, 61, 2, 259}},
        {form->Emblem(), {441, 5, 48, 48}},
        {form->StepMark(StepEntry::VerifyConnection), {7, 16, 24, 24}},
        {form->ValueLine(TextLine::InstalledVersion), {80, 17, 250, 13}},
        {form->ValueLine(TextLine::Message), {8, 176, 321, 41}},
        {form->ProgressBar(), {8, 222, 321, 16}},
        {form->Links(LinkText::Page), {8, 16, 321, 200}},
        {form->ButtonFor(Button::Next), {328, 10, 75, 21}},
        {form->ButtonFor(Button::Cancel), {412, 10, 75, 21}},
    };
    // clang-format on
    for (const Place& place : places)
        EXPECT_EQ(place.control->geometry(), Mirrored(place.logical, place.control->parentWidget()))
            << place.control->metaObject()->className();
    EXPECT_EQ(form->Links(LinkText::WebSite)->x(), 341 - 80 - 249);  // its height follows its text
    // Captions end where they started left to right, and keep their end as
    // their text changes; values stand left of their captions.
    EXPECT_EQ(form->CaptionLine(TextLine::Title)->x() + form->CaptionLine(TextLine::Title)->width(), 496 - 8);
    EXPECT_EQ(form->StepEntryLabel(StepEntry::VerifyConnection)->x() +
                  form->StepEntryLabel(StepEntry::VerifyConnection)->width(),
              153 - 32);
    EXPECT_EQ(form->RowCaption(TextLine::InstalledVersion)->x() + form->RowCaption(TextLine::InstalledVersion)->width(),
              341 - 8);
    EXPECT_LT(form->ValueLine(TextLine::InstalledVersion)->geometry().right(),
              form->RowCaption(TextLine::InstalledVersion)->x());
    form->ShowText(TextLine::Hint, "x");
    form->ShowText(TextLine::Hint, messages::CheckingVersionOf(SampleName));
    EXPECT_EQ(form->CaptionLine(TextLine::Hint)->x() + form->CaptionLine(TextLine::Hint)->width(), 341 - 8);
    // The welcome text's link is where it is drawn, and opens its address.
    const std::vector<QRect> link = form->Links(LinkText::Page)->LinkRects(0);
    ASSERT_FALSE(link.empty());
    QTest::mouseClick(form->Links(LinkText::Page), Qt::LeftButton, {}, link.front().center());
    EXPECT_EQ(opened, std::vector<std::string>{build::PadInfoUrl});
}

// A value runs each paragraph in one direction, that of its first letter
// with one, or the window's where it has none; its "…" ends the paragraph
// in that direction. The wizard's own message takes the window's direction
// whatever name it holds (the full stop of "Sample Notes محدَّث." on the
// left in Arabic).
TEST_F(DesktopTest, ValuesRunEachParagraphInOneDirectionAndMessagesInTheWindows)
{
    const std::string arabic = "\xD8\xA5\xD8\xB5\xD9\x84\xD8\xA7\xD8\xAD "
                               "\xD8\xA7\xD9\x84\xD8\xB7\xD8\xA8\xD8\xA7\xD8\xB9\xD8\xA9";  // إصلاح الطباعة
    const std::string chinese = "\xE6\x9B\xB4\xE5\xBF\xAB\xE7\x9A\x84\xE6\x90\x9C\xE7\xB4\xA2";  // 更快的搜索
    const std::string russian =
        "\xD0\x98\xD1\x81\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB0";  // Исправлена
    std::string mixed = "Faster search.";
    for (int i = 0; i < 12; ++i) mixed += " " + arabic + " " + chinese + " " + russian;
    std::string arabicFirst = arabic;
    for (int i = 0; i < 12; ++i) arabicFirst += " Fixed printing " + chinese;
    struct Case {
        const char* language;
        std::string value;
        std::vector<bool> rightToLeft;  // the first lines'
    };
    const Case cases[] = {
        {"en", mixed, {false, false}},
        {"en", arabicFirst, {true, true}},
        {"en", "Fixed printing.\n" + arabic, {false, true}},
        {"en", "2.1.0", {false}},
        {"ar", "2.1.0", {true}},
        {"ar", "Fixed printing.\n" + arabic, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.value.substr(0, 40));
        WindowLanguage language(c.language);
        ServePad({});
        StartAs(SampleName);
        form->Core().ShowTextLine(TextLine::ChangeNotes, c.value);
        ValueLabel* notes = form->ValueLine(TextLine::ChangeNotes);
        std::vector<bool> shown = notes->ShownDirections();
        ASSERT_GE(shown.size(), c.rightToLeft.size());
        shown.resize(c.rightToLeft.size());
        EXPECT_EQ(shown, c.rightToLeft);
        if (notes->IsCut()) {
            EXPECT_TRUE(notes->ShownLines().back().endsWith(QChar(0x2026)));
        }
        // The message names the program in another script than the window's.
        form->Core().ShowTextLine(TextLine::Message, messages::UpToDateMessage(SampleName));
        EXPECT_EQ(form->ValueLine(TextLine::Message)->ShownDirections(),
                  std::vector<bool>(form->ValueLine(TextLine::Message)->ShownLines().size(),
                                    std::string(c.language) == "ar"));
        form.reset();
    }
}

TEST_F(DesktopTest, InArabicTheProgressBarFillsFromTheRight)
{
    auto barAt = [this](int position) {
        ServePad({});
        StartAs(SampleName);
        form->ShowProgress(true);
        form->SetProgress(100, position);
        // The fill alone: the percentage reads the same in either direction.
        form->ProgressBar()->setTextVisible(false);
        return form->ProgressBar()->grab().toImage();
    };
    const QImage leftToRight = barAt(30);
    QImage rightToLeft;
    {
        WindowLanguage language("ar");
        rightToLeft = barAt(30);
    }
    ASSERT_EQ(rightToLeft.size(), leftToRight.size());
    // The bar is the left-to-right one mirrored: filled on the right.
    const QImage mirrored = leftToRight.mirrored(true, false);
    int differing = 0;
    int unlikeItsOwnMirror = 0;
    for (int x = 0; x < mirrored.width(); ++x) {
        const int y = mirrored.height() / 2;
        differing += mirrored.pixel(x, y) != rightToLeft.pixel(x, y) ? 1 : 0;
        unlikeItsOwnMirror += leftToRight.pixel(x, y) != rightToLeft.pixel(x, y) ? 1 : 0;
    }
    EXPECT_LE(differing, mirrored.width() / 20);
    EXPECT_GT(unlikeItsOwnMirror, mirrored.width() / 4) << "the bar fills from the left";
}

// Qt's own texts in the error box and the folder dialog follow the
// wizard's language, and only when the wizard speaks it.
TEST(QtTexts, FollowTheWizardsLanguage)
{
    struct Case {
        const char* language;
        const char* ok;
        const char* lookIn;
    };
    const Case cases[] = {
        {"en", "&OK", "Look in:"},
        {"es", "&Aceptar", "Ver en:"},
        {"de", "&OK", "Suchen in:"},
        {"ar", "&\u062d\u0633\u0646\u064b\u0627", "\u0627\u0639\u062b\u0631 \u0641\u064a:"},
        // Qt has Hebrew, the wizard has not: English, left to right.
        {"he", "&OK", "Look in:"},
    };
    for (const Case& c : cases) {
        WindowLanguage language(c.language);
        const auto box = MakeErrorBox(nullptr, "x");
        QString ok = box->button(QMessageBox::Ok)->text();
        if (!ok.startsWith(QLatin1Char('&'))) ok.prepend(QLatin1Char('&'));  // with or without a mnemonic
        ok.remove(QRegularExpression(QStringLiteral("(?<=.)&")));
        EXPECT_EQ(ok.toStdString(), c.ok) << c.language;
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), c.lookIn) << c.language;
        EXPECT_EQ(QGuiApplication::layoutDirection() == Qt::RightToLeft, std::string(c.language) == "ar") << c.language;
    }
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight) << "English again";
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
