/*
 * Tests LinkLabel, a widget that shows marked-up text with links, by sending it mouse and key
 * events and looking at its geometry, its grabbed pixels and the clicks it reports. The fixture
 * puts one label on a bright green parent and collects each call of OnLinkClick, in order, as a
 * link number and text. Most tests set markup, ask LinkRect where a link lies, act at that point
 * and compare the collected clicks. LinkLabelKeys adds a button on either side of the label in the
 * tab order and needs an active window, because its keys go through the window to whatever has the
 * focus.
 */
#include "window/link_label.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QAccessible>
#include <QImage>
#include <QPushButton>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace quilvern;

namespace {

// With a green of 200 the background fails both colour tests below, so it is never counted as link
// or text.
const QColor ParentColor(12, 200, 34);

// Red as dark as it must be to read on the green background.
bool IsReddish(QColor c)
{
    return c.red() > 120 && c.green() < 60 && c.blue() < 60;
}
bool IsBluish(QColor c)
{
    return c.blue() > 150 && c.red() < 100 && c.green() < 100;
}

// QRect's bottom and right are the last row and column inside it, hence <=. The area comes in
// label coordinates and is used as image pixels, which agree at a device pixel ratio of 1.
int CountPixels(const QImage& image, const QRect& area, bool (*test)(QColor))
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y))) ++count;
    return count;
}

class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent_.resize(400, 300);
        QPalette palette = parent_.palette();
        palette.setColor(QPalette::Window, ParentColor);
        parent_.setPalette(palette);
        // The parent owns the label and deletes it, so the fixture has no clean-up of its own.
        label_ = new LinkLabel(&parent_);
        label_->setGeometry(10, 10, 320, 100);
        label_->OnLinkClick = [this](int number, const std::string& text) { clicks_.emplace_back(number, text); };
    }

    QPoint CentreOf(int link) const
    {
        const auto rect = label_->LinkRect(link);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one.
        // A missing link gives the point 0,0 after the failure is recorded.
        EXPECT_TRUE(rect) << "no link " << link;
        return rect ? rect->center() : QPoint();
    }

    int LineHeight() const { return QFontMetrics(label_->font()).height(); }

    QWidget parent_;
    LinkLabel* label_ = nullptr;
    std::vector<std::pair<int, std::string>> clicks_;
};

TEST_F(LinkLabelTest, ClickDeliversNumberAndExactLinkText)
{
    label_->SetMarkup("Visit <link>http://127.0.0.1/a  b</link> or <link><b>mail</b>to:x@y.example</link>");
    // Clicked in reverse order, so the number must come from the link's place in the text and not
    // from the order of clicks. The text keeps its double space, and the bold part joins the rest
    // without its tags.
    QTest::mouseClick(label_, Qt::LeftButton, {}, CentreOf(1));
    QTest::mouseClick(label_, Qt::LeftButton, {}, CentreOf(0));
    ASSERT_EQ(clicks_.size(), 2u);
    EXPECT_EQ(clicks_[0], (std::pair<int, std::string>(1, "mailto:x@y.example")));
    EXPECT_EQ(clicks_[1], (std::pair<int, std::string>(0, "http://127.0.0.1/a  b")));
}

TEST_F(LinkLabelTest, ReleaseOfAnyButtonOverLinkTextClicks)
{
    label_->SetMarkup("Plain text <link>target</link>");
    const QPoint onPlainText(2, LineHeight() / 2);
    QTest::mouseClick(label_, Qt::RightButton, {}, CentreOf(0));
    QTest::mouseClick(label_, Qt::MiddleButton, {}, CentreOf(0));
    // pressed elsewhere, released over the link
    QTest::mousePress(label_, Qt::LeftButton, {}, onPlainText);
    QTest::mouseRelease(label_, Qt::LeftButton, {}, CentreOf(0));
    // pressed on the link, released elsewhere: no click
    QTest::mousePress(label_, Qt::LeftButton, {}, CentreOf(0));
    QTest::mouseRelease(label_, Qt::LeftButton, {}, onPlainText);
    // A click on the empty part of the label, right of and below the text. Of the six gestures
    // here, three end over the link: the right click, the middle click and the press begun
    // elsewhere.
    QTest::mouseClick(label_, Qt::LeftButton, {}, QPoint(300, 90));
    ASSERT_EQ(clicks_.size(), 3u);
    for (const auto& click : clicks_) EXPECT_EQ(click, (std::pair<int, std::string>(0, "target")));
}

TEST_F(LinkLabelTest, PressedLinkIsRedUntilReleased)
{
    label_->SetMarkup("<link>WWWWWWWW</link>");
    // Copied before the press and used for all three pictures, which works because pressing
    // changes the colour and not the layout.
    const QRect area = *label_->LinkRect(0);
    EXPECT_EQ(CountPixels(label_->grab().toImage(), area, IsReddish), 0);
    EXPECT_GT(CountPixels(label_->grab().toImage(), area, IsBluish), 0);

    QTest::mousePress(label_, Qt::LeftButton, {}, area.center());
    EXPECT_TRUE(label_->IsLinkPressed());
    const QImage pressed = label_->grab().toImage();
    EXPECT_GT(CountPixels(pressed, area, IsReddish), 0);
    EXPECT_EQ(CountPixels(pressed, area, IsBluish), 0);

    QTest::mouseRelease(label_, Qt::LeftButton, {}, area.center());
    EXPECT_FALSE(label_->IsLinkPressed());
    const QImage released = label_->grab().toImage();
    EXPECT_EQ(CountPixels(released, area, IsReddish), 0);
    EXPECT_GT(CountPixels(released, area, IsBluish), 0);
}

TEST_F(LinkLabelTest, PlainTextUsesThePaletteTextColour)
{
    QPalette palette = label_->palette();
    // Red for the plain text, so that a link drawn in the palette's text colour would show up as
    // reddish.
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label_->setPalette(palette);
    label_->SetMarkup("WWWW <link>WWWW</link>");
    const QImage image = label_->grab().toImage();
    const QRect link = *label_->LinkRect(0);
    // Ends just before the link: with the link at 40, this covers columns 0 to 39.
    const QRect plain(0, 0, link.left(), link.height());
    EXPECT_GT(CountPixels(image, plain, IsReddish), 0);
    EXPECT_EQ(CountPixels(image, plain, IsBluish), 0);
    EXPECT_EQ(CountPixels(image, link, IsReddish), 0);
}

TEST_F(LinkLabelTest, PointingHandOnlyOverLinkText)
{
    label_->SetMarkup("Plain text <link>target</link>");
    // Shown first, so that the simulated moves reach a window that is on the screen.
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
    QTest::mouseMove(label_, CentreOf(0));
    EXPECT_EQ(label_->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(label_, QPoint(2, LineHeight() / 2));
    EXPECT_EQ(label_->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(label_, CentreOf(0));
    EXPECT_EQ(label_->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(label_, QPoint(300, 90));
    EXPECT_EQ(label_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(LinkLabelTest, AutoHeightFollowsTheText)
{
    label_->setGeometry(10, 10, 60, 13);
    label_->SetAutoHeight(true);
    // Short enough for one line: a longer run breaks inside.
    label_->SetMarkup("<link>x.test</link>");
    EXPECT_EQ(label_->height(), LineHeight());

    label_->SetMarkup("one two three four five six seven eight nine ten");
    // ShownText has a line break wherever the text wraps, so the number of lines is one more than
    // the number of breaks.
    const auto lines = QString::fromStdString(label_->ShownText()).count('\n') + 1;
    EXPECT_GT(lines, 2);
    EXPECT_EQ(label_->height(), lines * LineHeight());
    EXPECT_EQ(label_->width(), 60);

    // A height set from outside gives way to the text's once it is laid out
    // again, at the latest when shown.
    label_->resize(60, 500);
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
    EXPECT_EQ(label_->height(), lines * LineHeight());
    label_->resize(60, 7);
    // Checked with no event loop in between: once the label is visible, the height is put right
    // during resize itself.
    EXPECT_EQ(label_->height(), lines * LineHeight());
}

TEST_F(LinkLabelTest, AutoHeightStopsAtItsLinesWithTheWholeTextAsTooltip)
{
    label_->setGeometry(10, 10, 60, 13);
    label_->SetAutoHeight(true, 1);
    label_->SetMarkup("<link>http://127.0.0.1/a/long/address/<b>x</b></link>");
    EXPECT_EQ(label_->height(), LineHeight());
    // TextHeight goes beyond the one line allowed, which is how the label tells that text was cut
    // off and a tooltip is due.
    EXPECT_GT(label_->TextHeight(), LineHeight());
    EXPECT_EQ(label_->toolTip(),
              QStringLiteral("<p style='white-space:pre-wrap'>http://127.0.0.1/a/long/address/x</p>"));
    // An ellipsis in the link's colour after the cut line.
    label_->setGeometry(10, 10, 200, 13);
    label_->SetMarkup("<link>http://127.0.0.1/" + std::string(40, 'a') + "/" + std::string(10, 'b') + "</link>");
    const QRect first = *label_->LinkRect(0);
    // Makes sure that there is room for an ellipsis right of the link; without it the pixel count
    // below would prove nothing.
    ASSERT_LT(first.right() + 4, label_->width());
    // From the first column after the link to the label's last: with right() at 180 and a width of
    // 200, that is columns 181 to 199.
    const QRect after(first.right() + 1, 0, label_->width() - first.right() - 1, label_->height());
    EXPECT_GT(CountPixels(label_->grab().toImage(), after, IsBluish), 0);
    label_->SetMarkup("<link>x.test</link>");
    EXPECT_EQ(label_->height(), LineHeight());
    // The text now fits its line, so the tooltip of the longer text must be gone.
    EXPECT_TRUE(label_->toolTip().isEmpty());
}

TEST_F(LinkLabelTest, FixedHeightStaysAndCutsOffTextBelow)
{
    label_->setGeometry(10, 10, 60, 20);
    label_->SetMarkup("one two three four five six seven eight nine ten <link>last</link>");
    EXPECT_EQ(label_->height(), 20);
    // Laid out are the lines that show, and one more to tell that the text
    // goes on; the link further down is not laid out, so nothing opens it.
    const int shownLines = (20 + LineHeight() - 1) / LineHeight();
    // Rounded up, a line cut in half counts as shown: at a line height of 13, (20 + 12) / 13 gives
    // 2. Two breaks mean three lines, the two that show and the extra one.
    EXPECT_EQ(QString::fromStdString(label_->ShownText()).count('\n'), shownLines);
    EXPECT_GT(label_->TextHeight(), 20);
    // The link has no place at all here, unlike in the second half of the test, where it falls on
    // the extra line and has a rectangle below the label's edge.
    EXPECT_FALSE(label_->LinkRect(0));
    // A grid of clicks over the whole label, to show that no point of it stands for the link that
    // was left out.
    for (int y = 0; y < 20; y += 2)
        for (int x = 0; x < 60; x += 4) QTest::mouseClick(label_, Qt::LeftButton, {}, QPoint(x, y));
    // the cut-off link on the line below cannot be clicked
    std::string lines;
    for (int i = 0; i < shownLines; ++i) lines += "line<br>";
    label_->SetMarkup(lines + "<link>last</link>");
    const QRect link = *label_->LinkRect(0);
    // The link comes after shownLines whole lines, so it starts below the edge: at a line height
    // of 13, at 26 in a label 20 high.
    ASSERT_GE(link.top(), 20);
    QTest::mouseClick(label_, Qt::LeftButton, {}, link.center());
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(LinkLabelTest, AHugeTextIsLaidOutOnlyAsFarAsItShows)
{
    // A 16 MiB address in the web site row: one line and the one after it,
    // a tooltip of a screenful, and the link opens the whole address.
    const std::string address = "http://127.0.0.1/" + std::string(16 * 1024 * 1024, 'a');
    label_->setGeometry(10, 10, 249, 13);
    label_->SetAutoHeight(true, 1);
    label_->SetMarkup("<link>" + address + "</link>");
    EXPECT_EQ(label_->height(), LineHeight());
    // TextHeight covers the lines laid out, not the whole address: the one that shows and the one
    // after it.
    EXPECT_EQ(label_->TextHeight(), 2 * LineHeight());
    EXPECT_LT(label_->ShownText().size(), 1000u);
    EXPECT_LT(label_->toolTip().size(), 4200);
    EXPECT_TRUE(label_->toolTip().contains(QString(QChar(0x2026))));
    // Opens the link without a mouse position, and must hand on the whole address although most of
    // it was not laid out.
    label_->ActivateLink(0);
    ASSERT_EQ(clicks_.size(), 1u);
    // A plain comparison, because EXPECT_EQ would print both 16 MiB strings on failure.
    EXPECT_TRUE(clicks_[0].second == address);
    // A fixed height: the lines it holds.
    label_->SetAutoHeight(false);
    label_->setGeometry(10, 10, 321, 153);
    std::string words;
    while (words.size() < 16 * 1024 * 1024) words += "word" + std::to_string(words.size() % 89) + " ";
    label_->SetMarkup(words);
    // At a line height of 13 this is 165 / 13 = 12 lines, so the text laid out has 12 breaks and a
    // thirteenth line.
    const int shownLines = (153 + LineHeight() - 1) / LineHeight();
    EXPECT_EQ(QString::fromStdString(label_->ShownText()).count('\n'), shownLines);
    EXPECT_EQ(label_->PlainText().size(), words.size());  // the reader's text stays whole
}

TEST_F(LinkLabelTest, FillsItselfWithTheParentsBackground)
{
    // Its own palette differs, so only the parent's colour can pass.
    QPalette own = label_->palette();
    own.setColor(QPalette::Window, QColor(200, 0, 200));
    label_->setPalette(own);
    label_->SetMarkup("x");
    const QImage image = label_->grab().toImage();
    // Three corners are checked; the fourth, at the top left, is where the text stands.
    EXPECT_EQ(image.pixelColor(0, image.height() - 1), ParentColor);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), ParentColor);
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), ParentColor);
}

TEST_F(LinkLabelTest, UpdateDynamicTagChangesWhatIsShown)
{
    // Wide enough for one line, so that ShownText has no breaks in it.
    label_->resize(1000, 100);
    label_->SetMarkup("update <dynamic> to the latest release. <dynamic>.");
    // An unfilled place holder shows as nothing, and the spaces around it stay.
    EXPECT_EQ(label_->ShownText(), "update  to the latest release. .");
    // Place holders are numbered from 0 in the order they stand, and what fills them is read as
    // markup: the bold tags do not show, and the link in the second becomes link 0 of the label.
    label_->FillPlaceholder(0, "<b>Demo</b>");
    label_->FillPlaceholder(1, "<link>mailto:a@b.example</link>");
    EXPECT_EQ(label_->ShownText(), "update Demo to the latest release. mailto:a@b.example.");
    QTest::mouseClick(label_, Qt::LeftButton, {}, CentreOf(0));
    ASSERT_EQ(clicks_.size(), 1u);
    EXPECT_EQ(clicks_[0].second, "mailto:a@b.example");

    try {
        label_->FillPlaceholder(2, "x");
        ADD_FAILURE() << "no failure for place holder 2";
    } catch (const std::runtime_error& error) {
        // The message is compared word for word, so it must stay as it is even if the class or
        // method gets another name.
        EXPECT_STREQ(error.what(), "TJvCustomLinkLabel.UpdateDynamicTag: Tag not found");
    }
    // The failed call must leave the text as it was.
    EXPECT_EQ(label_->ShownText(), "update Demo to the latest release. mailto:a@b.example.");
}

TEST_F(LinkLabelTest, ShowsEightBitTextConvertedButClicksWithItsBytes)
{
    // Windows-1252 bytes: shown as UTF-8, handed on as they were typed.
    label_->SetMarkup("Caf\xE9 <link>C:\\Temp\\caf\xE9.exe</link>");
    // The byte E9 is é in Windows-1252 and becomes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(label_->ShownText(), "Caf\xC3\xA9 C:\\Temp\\caf\xC3\xA9.exe");
    QTest::mouseClick(label_, Qt::LeftButton, {}, CentreOf(0));
    ASSERT_EQ(clicks_.size(), 1u);
    EXPECT_EQ(clicks_[0].second, "C:\\Temp\\caf\xE9.exe");
}

}  // namespace

namespace {

TEST_F(LinkLabelTest, WrappedLinesFitTheWidthAsDrawn)
{
    // Many short words: measuring them one by one must not add up to less
    // than the line that is drawn.
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Before you continue installing, please make sure you close it. ";
    // The wizard's font, whose size in pixels is not a whole number.
    label_->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // A fixed height limits how many lines are laid out, so the label is made tall enough to wrap
    // far more than the 20 lines asked for below.
    label_->resize(321, 2000);
    label_->SetMarkup(text);
    const QFontMetricsF metrics(label_->font());
    const std::string shown = label_->ShownText();
    std::size_t start = 0;
    int lines = 0;
    while (start < shown.size()) {
        std::size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        const QString line = QString::fromStdString(shown.substr(start, end - start));
        // The space at which a line breaks may hang over the edge, so it is trimmed before
        // measuring.
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), 321.0) << line.toStdString();
        ++lines;
        start = end + 1;
    }
    // Guards the loop: text that came back empty or barely wrapped would pass it without testing
    // much.
    EXPECT_GT(lines, 20);
}

TEST_F(LinkLabelTest, PiecesStandWhereTheirWholeTextEnds)
{
    // Spaces as typed, and the link right after them: no gap of its own.
    label_->SetMarkup("Support address:  <link>mailto:a@b.example</link><b>!</b>");
    const double before = QFontMetricsF(label_->font()).horizontalAdvance(QStringLiteral("Support address:  "));
    const QRect link = *label_->LinkRect(0);
    // Text positions are fractions and rectangles whole pixels: the left edge is rounded down and
    // the right edge up. With the text before ending at 95.4 and a link 100.3 wide, the link
    // starts at 95 and ends at 196 at most.
    EXPECT_EQ(link.left(), static_cast<int>(std::floor(before)));
    // Measured with an underlined font, as links are drawn.
    QFont underlined = label_->font();
    underlined.setUnderline(true);
    const double linkWidth = QFontMetricsF(underlined).horizontalAdvance(QStringLiteral("mailto:a@b.example"));
    EXPECT_LE(link.right() + 1, static_cast<int>(std::ceil(before + linkWidth)));
    EXPECT_EQ(label_->ShownText(), "Support address:  mailto:a@b.example!");
}

TEST_F(LinkLabelTest, ALongPathBreaksInsideAndStaysOneLink)
{
    const std::string path = "/home/someone/Downloads/a-folder-with-a-rather-long-name/sample-notes-2.1.0-update.zip";
    // The window's font: the desktop's default (Noto Sans where installed)
    // would put the path's last line below the label.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    label_->setFont(font);
    label_->setGeometry(10, 10, 150, 100);
    label_->SetMarkup("Saved to:<br><link>" + path + "</link>.");
    const std::vector<QRect> boxes = label_->LinkRects(0);
    // One rectangle for each line the link runs over, all of them under link number 0.
    ASSERT_GT(boxes.size(), 1u);
    for (const QRect& box : boxes) EXPECT_LE(box.right(), label_->width() - 1);
    std::string shown = label_->ShownText();
    // Breaks add characters to ShownText and take none away, so without them the path must read as
    // it was given.
    std::erase(shown, '\n');
    EXPECT_EQ(shown, "Saved to:" + path + ".");
    // Clicked on any of its lines, it opens the whole path.
    QTest::mouseClick(label_, Qt::LeftButton, {}, boxes.back().center());
    ASSERT_EQ(clicks_.size(), 1u);
    EXPECT_EQ(clicks_[0].second, path);
}

// An Arabic sentence with an address in it: the sentence runs from the
// right in a right-to-left label, from the left in a left-to-right one, and
// the address stays whole, in its own order, where it is clicked.
TEST_F(LinkLabelTest, RightToLeftTextWithAnAddressInIt)
{
    const std::string path = "/home/u/a.zip";
    const std::string sentence = "\xD8\xAD\xD9\x81\xD8\xB8 \xD9\x81\xD9\x8A: <link>" + path + "</link>.";  // "حفظ في: "
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        label_->setLayoutDirection(direction);
        label_->SetMarkup(sentence);
        const std::vector<QRect> boxes = label_->LinkRects(0);
        // The address must stay on one line, or the width and the positions compared below would
        // be those of a part of it.
        ASSERT_EQ(boxes.size(), 1u);
        const QRect box = boxes.front();
        const int pathWidth = QFontMetrics(label_->font()).horizontalAdvance(QString::fromStdString(path));
        // Two pixels are allowed for rounding the edges to whole pixels.
        EXPECT_NEAR(box.width(), pathWidth, 2) << "the address is one piece";
        if (direction == Qt::RightToLeft) {
            // The Arabic words on its right, the full stop on its left.
            EXPECT_GT(box.left(), 0);
            EXPECT_LT(box.right(), label_->width() - 20);
            // In a label 320 wide, the address must start beyond 170 and end before 300: near the
            // right edge, with at least 20 pixels left for the words before it.
            EXPECT_GT(box.left(), label_->width() - 150);
        } else {
            // The mirror case: the words take the first 20 pixels or more, and the address ends
            // within the left 150.
            EXPECT_GT(box.left(), 20);
            EXPECT_LT(box.right(), 150);
        }
        const QImage image = label_->grab().toImage();
        EXPECT_GT(CountPixels(image, box, IsBluish), 10) << "the address is drawn where it is clicked";
        // Both directions share the list, so it is emptied before each click.
        clicks_.clear();
        QTest::mouseClick(label_, Qt::LeftButton, {}, box.center());
        ASSERT_EQ(clicks_.size(), 1u);
        EXPECT_EQ(clicks_[0].second, path);
    }
}

// Chinese and Japanese come from fonts whose lines are higher than the
// built-in font's: the lines are as high as they need, so that two lines
// never touch.
TEST_F(LinkLabelTest, LinesAreAsHighAsTheirFontsNeed)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    label_->setFont(font);
    label_->SetMarkup("Latin<br>text");
    // The height of two Latin lines at the same font size, to compare with two lines of Japanese.
    const int latinHeight = label_->TextHeight();
    label_->SetMarkup("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E<br>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // 日本語
    EXPECT_GT(label_->TextHeight(), latinHeight);
    const QImage image = label_->grab().toImage();
    std::vector<bool> inked(static_cast<std::size_t>(image.height()), false);
    // A row counts as inked once a single pixel in it is dark. The green background has a grey
    // value of (12 * 11 + 200 * 16 + 34 * 5) / 32 = 109, well above the limit of 60.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60) inked[static_cast<std::size_t>(y)] = true;  // not the green
    // Ink, a blank row, ink: two lines apart, the first not cut at its top.
    EXPECT_FALSE(inked[0]);
    const auto firstInk = std::find(inked.begin(), inked.end(), true);
    // The first blank row after the first ink. If there is no ink or no blank row, the search
    // below starts at the end and the test fails.
    const auto gap = std::find(firstInk, inked.end(), false);
    EXPECT_NE(std::find(gap, inked.end(), true), inked.end()) << "the lines run into each other";
}

TEST_F(LinkLabelTest, ReplacedTextShowsNothingOfTheOldPlaceHolders)
{
    label_->SetMarkup("Hello <dynamic>, from <dynamic>");
    label_->FillPlaceholder(0, "Sample Notes");
    label_->FillPlaceholder(1, "<link>old</link>");
    label_->SetMarkup("<dynamic>");
    EXPECT_EQ(label_->ShownText(), "");
    // The link came from a place holder's content, so it must go with the old text.
    EXPECT_EQ(label_->LinkCount(), 0);
    // Number 0 now means the place holder of the new text.
    label_->FillPlaceholder(0, "<b>new</b>");
    EXPECT_EQ(label_->ShownText(), "new");
}

// The label between two buttons, with three links on its first and third lines, for tests that
// work with the keyboard.
class LinkLabelKeys : public LinkLabelTest {
protected:
    void SetUp() override
    {
        LinkLabelTest::SetUp();
        label_->SetMarkup("<link>one</link> and <link>two</link><br>plain<br><link>three</link>");
        before_ = new QPushButton(QStringLiteral("before"), &parent_);
        before_->setGeometry(10, 200, 80, 24);
        after_ = new QPushButton(QStringLiteral("after"), &parent_);
        after_->setGeometry(100, 200, 80, 24);
        before_->stackUnder(label_);
        // Sets the tab order to before, label, after, so that one Tab from the first button enters
        // the label.
        QWidget::setTabOrder(before_, label_);
        QWidget::setTabOrder(label_, after_);
        parent_.show();
        parent_.activateWindow();
        // Keys sent to the window need it to be active; a failure here ends the test before it can
        // mislead.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&parent_));
        before_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), before_);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the window and not to the label, so that Tab goes through Qt's own focus
        // handling and can also leave the label.
        QTest::keyClick(parent_.windowHandle(), key, modifiers);
    }

    QPushButton* before_ = nullptr;
    QPushButton* after_ = nullptr;
};

TEST_F(LinkLabelKeys, TabVisitsEachLinkInOrderThenMovesOn)
{
    std::vector<int> visited;
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), label_);
        visited.push_back(label_->FocusedLink());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after_);
    // No link stays focused once the label has lost the focus.
    EXPECT_EQ(label_->FocusedLink(), -1);
    // And back again, from the last link.
    Key(Qt::Key_Backtab);
    // Entered backwards, the label starts at its last link instead of its first.
    EXPECT_EQ(label_->FocusedLink(), 2);
    Key(Qt::Key_Backtab);
    EXPECT_EQ(label_->FocusedLink(), 1);
}

TEST_F(LinkLabelKeys, EnterOrSpaceOpensTheFocusedLink)
{
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Space);
    Key(Qt::Key_Enter);
    // Two Tabs reach link 1, which Return opens. The third Tab reaches link 2, opened once by
    // Space and once by Enter on the number pad; opening a link leaves the focus on it.
    EXPECT_EQ(clicks_, (std::vector<std::pair<int, std::string>>{{1, "two"}, {2, "three"}, {2, "three"}}));
    Key(Qt::Key_Escape);  // not the label's: left to the window
    EXPECT_EQ(clicks_.size(), 3u);
}

TEST_F(LinkLabelKeys, FocusedLinkIsFramed)
{
    const QRect two = *label_->LinkRect(1);
    // Taken while the button has the focus, so no link is framed in it.
    const QImage unfocused = label_->grab().toImage();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    const QImage focused = label_->grab().toImage();
    // The frame is drawn around the focused link only.
    EXPECT_NE(focused.copy(two.adjusted(-1, 0, 1, 0)), unfocused.copy(two.adjusted(-1, 0, 1, 0)));
    const QRect one = *label_->LinkRect(0);
    // The focus passed over the first link on its way, so this also shows that its frame was
    // removed again.
    EXPECT_EQ(focused.copy(one), unfocused.copy(one));
}

TEST_F(LinkLabelTest, WithoutLinksItTakesNoFocus)
{
    label_->SetMarkup("just text");
    EXPECT_EQ(label_->focusPolicy(), Qt::NoFocus);
    label_->SetMarkup("a <link>b</link>");
    // TabFocus lets Tab reach the label, while a click on it does not take the focus from another
    // control.
    EXPECT_EQ(label_->focusPolicy(), Qt::TabFocus);
    // A link cut off below the label cannot be reached.
    label_->setGeometry(10, 10, 320, LineHeight());
    label_->SetMarkup("a<br><link>b</link>");
    // The link sits on the second line of a label one line high. It takes a visible link, not just
    // one in the text, to accept the focus.
    EXPECT_EQ(label_->focusPolicy(), Qt::NoFocus);
}

TEST_F(LinkLabelTest, AccessibilityGivesTheTextAndEachLink)
{
    label_->SetMarkup("Visit <link>http://127.0.0.1/a</link> or<br>write to <link><b>mail</b>to:x@y.example</link>");
    // The interface belongs to Qt's accessibility cache, so the test does not delete it.
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(label_);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    // The name is the text without its tags, with <br> as a line break.
    EXPECT_EQ(label->text(QAccessible::Name).toStdString(), "Visit http://127.0.0.1/a or\nwrite to mailto:x@y.example");
    ASSERT_EQ(label->childCount(), 2);
    const std::string names[] = {"http://127.0.0.1/a", "mailto:x@y.example"};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* link = label->child(i);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(link->text(QAccessible::Name).toStdString(), names[i]);
        EXPECT_EQ(link->parent(), label);
        EXPECT_EQ(label->indexOfChild(link), i);
        EXPECT_EQ(link, label->child(i));  // the same interface each time
        // Accessible rectangles are in screen coordinates, LinkRect's in the label's own, hence
        // the mapping.
        EXPECT_EQ(link->rect().topLeft(), label_->mapToGlobal(label_->LinkRect(i)->topLeft()));
    }
    // Pressing a link through accessibility must arrive at OnLinkClick just as a mouse click does.
    label->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks_, (std::vector<std::pair<int, std::string>>{{1, "mailto:x@y.example"}}));
    // A new text has other links: the old interfaces say so.
    QAccessibleInterface* second = label->child(1);
    label_->SetMarkup("none");
    EXPECT_EQ(label->childCount(), 0);
    // The old pointer is still used after the text has changed, so the interface object must
    // outlive its link and report itself invalid.
    EXPECT_FALSE(second->isValid());
}

}  // namespace
