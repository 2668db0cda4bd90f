#pragma once
// Finds and loads the window module, from the executable's own folder
// (never from the library path or the current folder).
#include "window/window_module.h"

#include <memory>
#include <string>

namespace quilvern {

struct LoadedWindow {
    std::unique_ptr<WindowSession> Session;  // empty when the module could not be loaded
    std::string Problem;                     // then why, with the loader's own text
};

// Loads the module and opens the window on it (see QuilvernOpenWindow). The
// module stays loaded for the rest of the process.
LoadedWindow OpenWindowModule(int& argc, char** argv, WizardCore& core, const RecordingPage& state);

}  // namespace quilvern
