/*
 * Passes a wanted colour and the one behind it to ReadableOn, asking for text contrast for links
 * and graphic contrast for the ring.
 */
#include "window/link_label_colours.h"

#include "richtext/text_contrast.h"
#include "window/readable_colour.h"

#include <QPalette>

namespace quilvern {

namespace {

const QColor PressedRed(255, 0, 0);

}  // namespace

QColor LinkColourOn(const QPalette& palette, const QColor& behind)
{
    // Named as Active, so links look alike in inactive windows.
    return ReadableOn(palette.color(QPalette::Active, QPalette::Link), behind, TextContrast);
}

QColor PressedLinkColourOn(const QColor& behind)
{
    return ReadableOn(PressedRed, behind, TextContrast);
}

QColor FocusRingColourOn(const QPalette& palette, const QColor& background)
{
    return ReadableOn(palette.color(QPalette::Active, QPalette::Highlight), background, GraphicContrast);
}

}  // namespace quilvern
