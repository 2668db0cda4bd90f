#pragma once
// Environment variables the window's toolkit needs, set for this process
// only. Without XDG_RUNTIME_DIR the toolkit makes a runtime folder of its
// own under the shared /tmp (or under "/", when TMPDIR names no folder) and
// warns about it; given the private folder, it makes nothing. Without
// DBUS_SESSION_BUS_ADDRESS, the D-Bus library starts a session bus of its
// own under an X display (dbus-launch), which outlives the run and writes
// under the home folder; "disabled:" makes the toolkit do without a bus, and
// GSETTINGS_BACKEND=memory keeps the desktop dialog's settings in memory.
// Where the variables are set already (a desktop session) nothing changes.
// A program the wizard starts (xdg-open and the browser) sees none of this
// (StartingProgramEnvironment), nor do the wizard's own folder choices.
#include <string>

namespace quilvern {

// Sets what the toolkit lacks, once, with SetForThisProcess.
// privateFolder (ending in "/") becomes its runtime folder; "" when there is
// none: the toolkit is then given places where it can make nothing.
void PrepareToolkitEnvironment(const std::string& privateFolder);

}  // namespace quilvern
