/*
 * Carries Qt colours to and from the RGB form the contrast functions take, and finds the colour
 * behind a widget.
 */
#include "window/readable_colour.h"

#include "richtext/text_contrast.h"

#include <QWidget>

namespace quilvern {

namespace {

RgbColour ToRgb(const QColor& colour)
{
    // Alpha is dropped here, so a half-transparent colour counts as opaque.
    const QColor rgb = colour.toRgb();
    return {static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
            static_cast<std::uint8_t>(rgb.blue())};
}

}  // namespace

QColor ReadableOn(const QColor& colour, const QColor& background, double minimum)
{
    const RgbColour readable = WithContrast(ToRgb(colour), ToRgb(background), minimum);
    return {readable.Red, readable.Green, readable.Blue};
}

double ContrastOf(const QColor& first, const QColor& second)
{
    return ContrastRatio(ToRgb(first), ToRgb(second));
}

QColor BackgroundBehind(const QWidget* widget)
{
    // The nearest filled widget or window wins, starting with the widget itself: an unfilled label
    // in a filled panel gets the panel's colour.
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at->autoFillBackground() || at->isWindow()) return at->palette().color(at->backgroundRole());
    return widget->palette().color(QPalette::Window);
}

}  // namespace quilvern
