#pragma once
// What the wizard does when it has no temporary folder: nothing is written
// before the connection check, so the welcome page still appears, and the
// run stops where the first file would be written.
#include "steps/run_record.h"

namespace quilvern {

// True when record.RunFolder is set, or can be made now (after space was
// freed, say). Otherwise, in silent mode: one line on stderr, NoTempFolder,
// the process ends (false when the end handler returns); interactive: raises
// an error for the standard error box, so Next tries again.
bool EnsureRunFolder(RunRecord& record);

// The run folder could not take a file (its file system is full, say): the
// run moves to a new one under the next parent folder. When none serves,
// the same as EnsureRunFolder without a folder.
bool MoveToNextRunFolder(RunRecord& record);

}  // namespace quilvern
