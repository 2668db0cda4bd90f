#pragma once
// The heights of the information rows, from the fonts they are shown in.
class QFont;

namespace quilvern {

// The row's height in whole pixels for this many lines of the font: the
// first line's height rounded up, and each further one a line spacing
// (the whole pixels of them that fit).
int RowHeight(const QFont& font, int lines);

// Between one row and the next: a quarter of a line's height.
int RowGap(const QFont& font);

}  // namespace quilvern
