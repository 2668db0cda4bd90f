#pragma once
// The window's font: built in, metric-close to the dialog font the layout
// was drawn for, and sized in pixels, so that a desktop's font settings
// cannot push a text out of its fixed place.
#include <QFont>

// Loads the built-in font files once; the family falls back to the
// desktop's sans-serif font if they cannot be loaded.
QFont WizardFont();
