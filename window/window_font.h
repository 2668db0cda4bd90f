#pragma once
// The window's font: built in, metric-close to the dialog font the layout
// was drawn for, and sized in pixels, so that a desktop's font settings
// cannot push a text out of its fixed place.
#include <QFont>
#include <QStringList>

#include <string>

namespace quilvern {

// Starts reading the desktop's font configuration on a thread of its own,
// so that it overlaps the application object's start; WindowFont waits for
// it. Optional: without it the toolkit reads the configuration when the
// first font is needed.
void PrepareWindowFont();

// Loads the built-in font files once; the family falls back to the
// desktop's sans-serif font if they cannot be loaded. Scripts it lacks come
// from the system's fonts at the same size (through fontconfig), those of
// the catalogue's language first.
QFont WindowFont();

// The families, in order, for the built-in family and a catalogue language.
QStringList FontFamilies(const QString& builtIn, const std::string& language);

}  // namespace quilvern
