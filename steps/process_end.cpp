#include "steps/process_end.h"

#include "steps/diagnostics.h"
#include "steps/run_record.h"

#include <cstdlib>
#include <string>

namespace {
EndProcessHandler& Handler()
{
    static EndProcessHandler handler;
    return handler;
}
bool endRequested = false;
}  // namespace

void EndProcessNow()
{
    endRequested = true;
    Diagnose("exit code " + std::to_string(ExitCode));
    if (Handler()) {
        Handler()(ExitCode);
        return;
    }
    std::exit(ExitCode);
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
