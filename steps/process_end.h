#pragma once
// Ending the process at once with an exit code. Reached through a
// replaceable handler so that tests can see the code without the test
// process ending; the default handler never returns.
#include "steps/exit_code.h"

#include <functional>

namespace quilvern {

using EndProcessHandler = std::function<void(ExitCode exitCode)>;

// Ends the process with exitCode (the default handler calls std::exit).
void EndProcessNow(ExitCode exitCode);

// Installs a handler; an empty one restores the default. Also clears the
// "ending" flag.
void SetEndProcessHandler(EndProcessHandler handler);

// True once EndProcessNow was called under a handler that returned, so the
// wizard stops running steps.
bool ProcessEndRequested();

}  // namespace quilvern
