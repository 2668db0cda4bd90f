#pragma once
// How much text a label can show, for DisplayUtf8Within.
#include "richtext/display_bound.h"

class QLabel;

namespace quilvern {

// At most one character per pixel of width on each line, and as many lines
// as the height holds (one more for a line cut in half); a label that grows
// with its text is bounded by the panel it sits on. Those are the first
// lines whatever the label's alignment: a text taller than the label is laid
// out only from its start until the label is full, and that part is aligned
// (so a label aligned to the bottom shows the first lines, the top one cut,
// not the end of its text).
DisplayBound LabelDisplayBound(const QLabel& label, bool growsWithText);

}  // namespace quilvern
