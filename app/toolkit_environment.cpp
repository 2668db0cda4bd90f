#include "app/toolkit_environment.h"

#include "files/process_environment.h"

namespace quilvern {

namespace {

bool IsUnset(const char* name)
{
    const auto value = StartedValue(name);
    return !value || value->empty();
}

}  // namespace

void PrepareToolkitEnvironment(const std::string& privateFolder)
{
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    if (IsUnset("XDG_RUNTIME_DIR")) {
        if (!privateFolder.empty()) {
            SetForThisProcess("XDG_RUNTIME_DIR", privateFolder.substr(0, privateFolder.size() - 1));
        } else {
            // No folder of ours: a runtime folder that is no folder, and a
            // temporary folder (the toolkit's fallback) that is none either,
            // so that it makes nothing anywhere.
            SetForThisProcess("XDG_RUNTIME_DIR", "/dev/null");
            SetForThisProcess("TMPDIR", "/dev/null");
        }
    }
    if (IsUnset("DBUS_SESSION_BUS_ADDRESS")) {
        SetForThisProcess("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        // The desktop's folder dialog keeps its settings through dconf,
        // which writes through the bus and warns on stderr for each setting
        // it cannot write: without a bus they stay in memory for the run.
        if (IsUnset("GSETTINGS_BACKEND")) SetForThisProcess("GSETTINGS_BACKEND", "memory");
    }
}

}  // namespace quilvern
