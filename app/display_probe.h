#pragma once
// Whether a window can be shown at all, decided without starting the
// toolkit (which aborts the process when it cannot reach a display).
#include <string>

namespace quilvern {

struct DisplayEnvironment {
    std::string QtPlatform;      // QT_QPA_PLATFORM
    std::string X11Display;      // DISPLAY
    std::string WaylandDisplay;  // WAYLAND_DISPLAY
    std::string RuntimeFolder;   // XDG_RUNTIME_DIR
};

DisplayEnvironment CurrentDisplayEnvironment();

// True when Qt is told to draw off screen (or to a platform that needs no
// display server), or when the X11 or Wayland display named can be
// connected to.
bool DisplayAvailable(const DisplayEnvironment& environment);

}  // namespace quilvern
