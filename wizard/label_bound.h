#pragma once
// How much text a label can show, for DisplayUtf8Within.
#include "display_bound.h"

class QLabel;

// At most one character per pixel of width on each line, and as many lines
// as the height holds (one more for a line cut in half), where those lines
// are the first ones; a label that grows with its text is bounded by the
// panel it sits on. Lines are not bounded where the label shows the middle
// or the end of its text, and a wrapped label not aligned to the top is not
// bounded at all: where its wrapped lines fall depends on the whole text.
DisplayBound LabelDisplayBound(const QLabel& label, bool growsWithText);
