#pragma once

namespace quilvern {

// The wizard's window is a module of its own (quilvern-window.so), loaded
// only when the window must appear, so that a silent check never loads the
// toolkit. The module works on the executable's one copy of the steps, the
// run record and the process end; this is all the executable sees of it.

class RecordingPage;
class WizardCore;

class WindowSession {
public:
    WindowSession() = default;
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;
    // Closes the window, then the application object.
    virtual ~WindowSession() = default;
    // Shows the window with its default button focused and processes
    // messages until it closes.
    virtual void Run() = 0;
};

// The module's entry point, looked up by this name: installs the filter of
// Qt's own messages, makes the application object (argc and argv must live
// as long as the window) and the window showing the state the steps left
// on the recording page, and sets the window as the core's page.
extern "C" __attribute__((visibility("default"))) WindowSession*
QuilvernOpenWindow(int& argc, char** argv, WizardCore& core, const RecordingPage& state);
using OpenWindowFunction = decltype(&QuilvernOpenWindow);
inline constexpr const char* OpenWindowSymbol = "QuilvernOpenWindow";

}  // namespace quilvern
