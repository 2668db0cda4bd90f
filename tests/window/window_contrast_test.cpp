#include "desktop_fixture.h"

#include "richtext/text_contrast.h"
#include "window/readable_colour.h"

#include <cstdio>
#include <cstdlib>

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
        form.reset();
    }
}

}  // namespace
