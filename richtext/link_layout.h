#pragma once
// Breaking the rich label's elements into lines for a given width. Toolkit-
// free: the caller supplies how wide a piece of text is in a style and how
// high a line is.
//
// Rules:
// - Lines break at <br>; <p> breaks and adds one empty line.
// - Text wraps at spaces (the space character), and between ideographs and
//   kana, which are written without spaces (line_breaks.h). A run without
//   such a break that is wider than the width starts a line of its own and
//   breaks inside: after its last "/" that fits (paths and addresses stay
//   readable), else after its last character that fits, so that nothing runs
//   past the edge. A line holds at least one character, whatever the width,
//   and at most 64 KiB of one run (characters of no width could fill it
//   without end).
// - The spaces where a line wraps are not shown. Spaces at the start of a line
//   stay unless the run after them would then not fit; spaces before a break
//   or at the end stay when they fit.
// - Each piece of a line is placed at the width its whole text measures, the
//   way it is drawn: measuring word by word would add up rounding.
// - No inner margins: the first line starts at 0,0.
// - Only as many lines as asked for are laid out: they are the first lines
//   of the whole text's layout, and their cost does not grow with the text
//   after them. A text longer than a line is measured only as far as it
//   takes to know that it does not fit.
#include "richtext/link_markup.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilvern {

// Width of text drawn in a style, in (fractional) pixels; link text is
// measured in its own style.
using MeasureText = std::function<double(std::string_view text, TextStyle style)>;

struct LaidOutPiece {
    std::string text;
    TextStyle style;
    int link = -1;
    double x = 0;
    double width = 0;
};

// Where a piece of a link is drawn on its line, in pixels from the left.
struct PlacedLink {
    int link = -1;
    double left = 0;
    double right = 0;
};

struct LaidOutLine {
    std::vector<LaidOutPiece> pieces;  // left to right, touching
    double width = 0;
    // Where the line's links are drawn: where the pieces are laid out, or,
    // in a line the caller draws in visual order (right to left), where it
    // places them (PlaceLink). What LinkAt and LinkBoxes go by.
    std::vector<PlacedLink> links;

    // Adds where a piece of a link is drawn. A place that touches the last
    // one, of the same link, joins it: a run the toolkit splits where the
    // script changes is one box.
    void PlaceLink(const PlacedLink& place);
};

struct LayoutBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

constexpr std::size_t AllLines = static_cast<std::size_t>(-1);

struct LinkLayout {
    std::vector<LaidOutLine> lines;  // at least one, the first at top 0
    int lineHeight = 0;

    int Height() const { return static_cast<int>(lines.size()) * lineHeight; }
    // The lines' texts joined with "\n".
    std::string ShownText() const;
    // Number of the link drawn at x,y, or -1.
    int LinkAt(int x, int y) const;
    // Where the first piece of link `number` is drawn (whole pixels around it).
    std::optional<LayoutBox> LinkBox(int number) const;
    // Where every piece of link `number` is drawn, line by line.
    std::vector<LayoutBox> LinkBoxes(int number) const;
};

// Lays out at most `maxLines` lines (at least one).
LinkLayout LayOutElements(const std::vector<ShownElement>& elements, int width, const MeasureText& measure,
                          int lineHeight, std::size_t maxLines = AllLines);

}  // namespace quilvern
