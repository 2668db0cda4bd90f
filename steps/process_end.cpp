/*
 * Ends the process through a replaceable handler, and remembers the request so that callers can
 * stop when the handler returns.
 */
#include "steps/process_end.h"

#include "steps/diagnostics.h"

#include <cstdlib>
#include <string>

namespace quilvern {

namespace {
EndProcessHandler& Handler()
{
    static EndProcessHandler handler;
    return handler;
}
bool endRequested = false;
}  // namespace

void EndProcessNow(ExitCode exitCode)
{
    // Set before the handler runs, so the handler already reads it as true.
    endRequested = true;
    Diagnose("exit code " + std::to_string(static_cast<int>(exitCode)));
    if (Handler()) {
        Handler()(exitCode);
        return;
    }
    // An exit status keeps the low byte: NoInternet, -2, leaves as 254.
    std::exit(ProcessStatus(exitCode));
}

void SetEndProcessHandler(EndProcessHandler handler)
{
    Handler() = std::move(handler);
    endRequested = false;
}

bool ProcessEndRequested()
{
    return endRequested;
}

}  // namespace quilvern
