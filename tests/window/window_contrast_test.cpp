#include "desktop_fixture.h"

#include "richtext/text_contrast.h"
#include "window/readable_colour.h"

#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Palettes as the desktop gives them, read from a running application:
// Qt's own (light), the GTK theme Adwaita:dark (QT_QPA_PLATFORMTHEME=gtk3),
// and the high-contrast Adwaita styles (QT_STYLE_OVERRIDE, adwaita-qt6).
struct Theme {
    const char* name;
    const char *window, *windowText, *base, *text, *button, *buttonText, *link, *highlight, *disabledText;
};
// clang-format off
const Theme Themes[] = {
    {"light", "#efefef", "#000000", "#ffffff", "#000000", "#efefef", "#000000", "#0000ff", "#308cc6", "#bebebe"},
    {"Adwaita:dark", "#323232", "#f0f0f0", "#242424", "#f0f0f0", "#323232", "#f0f0f0", "#308cc6", "#308cc6", "#828282"},
    {"Adwaita-HighContrast", "#fdfdfc", "#272c2e", "#ffffff", "#272c2e", "#fafaf9", "#272c2e", "#1b6acb", "#1b6acb",
     "#929495"},
    {"Adwaita-HighContrastInverse", "#303030", "#f3f3f1", "#2d2d2d", "#f3f3f1", "#323232", "#f3f3f1", "#3584e4",
     "#0f3b71", "#919191"},
};
// clang-format on

QPalette PaletteOf(const Theme& theme)
{
    // Setting a colour without a group sets it for the active, inactive and disabled groups alike.
    // The greyed colours therefore have to come second; the other way round the first loop would
    // overwrite them.
    QPalette palette;
    const std::pair<QPalette::ColorRole, const char*> roles[] = {
        {QPalette::Window, theme.window}, {QPalette::WindowText, theme.windowText},
        {QPalette::Base, theme.base},     {QPalette::Text, theme.text},
        {QPalette::Button, theme.button}, {QPalette::ButtonText, theme.buttonText},
        {QPalette::Link, theme.link},     {QPalette::Highlight, theme.highlight},
    };
    for (const auto& [role, colour] : roles) palette.setColor(role, QColor(QString::fromLatin1(colour)));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(QString::fromLatin1(theme.disabledText)));
    return palette;
}

struct Reading {
    std::string text;
    QColor colour, background;
    double minimum;
};

class ContrastTest : public DesktopTest {
protected:
    void TearDown() override
    {
        DesktopTest::TearDown();
        // TearDown also runs after a failed ASSERT, so a theme does not carry over into the next
        // test.
        QApplication::setPalette(started_);
    }

    // Every text of the pages, and the pictures, with what it is drawn on.
    std::vector<Reading> Readings()
    {
        std::vector<Reading> readings;
        auto label = [&](const char* name, const QWidget* widget, QPalette::ColorGroup group = QPalette::Active) {
            readings.push_back({name, widget->palette().color(group, widget->foregroundRole()),
                                BackgroundBehind(widget), TextContrast});
        };
        label("title line", form->CaptionLine(TextLine::Title));
        label("step headline", form->CaptionLine(TextLine::StepHeadline));
        label("step entry", form->StepEntryLabel(StepEntry::VerifyConnection));
        label("step entry, greyed", form->StepEntryLabel(StepEntry::ViewInstructions), QPalette::Disabled);
        label("caption", form->RowCaption(TextLine::PadVersion));
        label("installed version", form->ValueLine(TextLine::InstalledVersion));
        label("PAD version (value)", form->ValueLine(TextLine::PadVersion));
        label("change notes (value)", form->ValueLine(TextLine::ChangeNotes));
        label("message line", form->ValueLine(TextLine::Message));
        label("hint line", form->CaptionLine(TextLine::Hint));
        label("page text", form->Links(LinkText::Page));
        const QColor area = BackgroundBehind(form->MainArea());
        readings.push_back({"web site link", form->Links(LinkText::WebSite)->LinkColour(), area, TextContrast});
        readings.push_back({"page text link", form->Links(LinkText::Page)->LinkColour(), area, TextContrast});
        readings.push_back({"pressed link", form->Links(LinkText::Page)->PressedLinkColour(), area, TextContrast});
        const QPalette& buttons = form->ButtonFor(Button::Next)->palette();
        readings.push_back(
            {"Next button", buttons.color(QPalette::ButtonText), buttons.color(QPalette::Button), TextContrast});
        auto picture = [&](const char* name, const VectorPicture* shown) {
            readings.push_back({name, shown->InkColour(), BackgroundBehind(shown), GraphicContrast});
        };
        picture("emblem", form->Emblem());
        picture("tick (done)", form->StepMark(StepEntry::VerifyConnection));
        picture("cross (failed)", form->StepMark(StepEntry::DownloadUpdate));
        return readings;
    }

    void Check(const std::string& theme)
    {
        // The information page, with a done, a failed and a greyed step.
        ServePad({});
        StartAs("Sample Notes");
        Key(Qt::Key_Return);
        ASSERT_TRUE(form->ValueLine(TextLine::PadVersion)->isVisible());
        form->MarkStepFailed(StepEntry::DownloadUpdate);
        form->MarkStepSkipped(StepEntry::ViewInstructions);
        const bool show = std::getenv("QUILVERN_SHOW_CONTRAST") != nullptr;
        for (const Reading& reading : Readings()) {
            const double ratio = ContrastOf(reading.colour, reading.background);
            if (show)
                std::printf("%-28s %-22s %s on %s  %5.2f:1\n", theme.c_str(), reading.text.c_str(),
                            reading.colour.name().toLatin1().constData(),
                            reading.background.name().toLatin1().constData(), ratio);
            EXPECT_GE(ratio, reading.minimum) << theme << ": " << reading.text;
        }
        // What is painted is what was measured: the header's own pair.
        const QImage header = form->Header()->grab().toImage();
        EXPECT_EQ(header.pixelColor(2, 2).rgb(), BackgroundBehind(form->CaptionLine(TextLine::Title)).rgb()) << theme;
        EXPECT_EQ(BackgroundBehind(form->CaptionLine(TextLine::Title)), form->palette().color(QPalette::Base)) << theme;
    }

    // Read when the fixture object is built, which is before the test body can set another
    // palette.
    const QPalette started_ = QApplication::palette();
};

// As started: under a desktop's theme, the palette that theme gives.
TEST_F(ContrastTest, EveryTextReadsInThePaletteTheApplicationStartedWith)
{
    Check("as started");
}

TEST_F(ContrastTest, EveryTextReadsInLightDarkAndHighContrastThemes)
{
    for (const Theme& theme : Themes) {
        SCOPED_TRACE(theme.name);
        QApplication::setPalette(PaletteOf(theme));
        Check(theme.name);
        // Ends this theme's window before the next palette is set, so each round begins with a new
        // one.
        form.reset();
    }
}

// The percentage on the download bar, at every tenth, in both directions,
// in the styles a desktop gives: Fusion with the light and dark palettes,
// and the adwaita-qt styles with their own. The text's pixels are told from
// the bar's by drawing the bar once more without a text; wherever text
// lies over the bar, over the trough or beside them, its strongest pixels
// reach 4.5:1 against what is beneath.
TEST_F(ContrastTest, TheProgressPercentageReadsOnTheBarAndTheTrough)
{
    struct Case {
        const char* style;
        const Theme* theme;  // nullptr: the style's own palette
    };
    const Case cases[] = {
        {"Fusion", &Themes[0]},
        {"Fusion", &Themes[1]},
        {"Adwaita", nullptr},
        {"Adwaita-Dark", nullptr},
        {"Adwaita-HighContrast", nullptr},
        {"Adwaita-HighContrastInverse", nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(c.style)));
        ASSERT_TRUE(style) << c.style << " is missing (adwaita-qt6)";
        QApplication::setPalette(c.theme ? PaletteOf(*c.theme) : style->standardPalette());
        ServePad({});
        StartAs("Sample Notes");
        QProgressBar* bar = form->ProgressBar();
        form->ShowProgress(true);
        bar->setStyle(style.get());
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            bar->setLayoutDirection(direction);
            for (int value = 0; value <= 100; value += 10) {
                const std::string where = std::string(c.style) + (c.theme ? std::string(" ") + c.theme->name : "") +
                                          (direction == Qt::RightToLeft ? ", right to left, " : ", ") +
                                          std::to_string(value) + " %";
                SCOPED_TRACE(where);
                form->SetProgress(100, value);
                bar->resetFormat();
                const QImage shown = bar->grab().toImage();
                bar->setFormat(QString());
                const QImage beneath = bar->grab().toImage();
                bar->resetFormat();
                ASSERT_EQ(shown.size(), beneath.size());
                // The strongest contrast of the text over each shade of
                // what lies beneath it (shades a twentieth of lightness apart).
                std::map<int, std::pair<int, double>> shades;  // shade: pixels, strongest
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        if (shown.pixel(x, y) == beneath.pixel(x, y)) continue;
                        const QColor under(beneath.pixel(x, y));
                        auto& [pixels, strongest] = shades[static_cast<int>(std::lround(under.lightnessF() * 20))];
                        ++pixels;
                        strongest = std::max(strongest, ContrastOf(QColor(shown.pixel(x, y)), under));
                    }
                int inked = 0;
                for (const auto& [shade, reading] : shades) {
                    inked += reading.first;
                    // A few pixels of a shade are the fill's edge, not text over it.
                    if (reading.first >= 12) {
                        EXPECT_GE(reading.second, TextContrast)
                            << reading.first << " pixels of text over lightness " << shade / 20.0;
                    }
                }
                EXPECT_GT(inked, 20) << "no percentage drawn";
            }
        }
        form.reset();
    }
}

}  // namespace
