#pragma once
// The wizard's temporary folder. Fixed file names ("quilvern.xml",
// "quilvern.tmp") in a folder shared by all users would let another local
// user plant a fake PAD file or redirect a write through a link, so the
// folder is a private subfolder "quilvern-<uid>" of $TMPDIR (else /tmp),
// accepted only when it is a real directory owned by the user with no access
// for others; when another user holds that name, a fresh private folder
// "quilvern-<uid>-XXXXXX" is made instead. Only when the system's temporary
// path is unusable is the wizard's own folder used.
#include <string>

// systemTemp: the system's temporary path ("" when it gives none).
// ownExecutable: the wizard's full path, for the fallback.
// The result always ends in "/".
std::string GetTempFolder(const std::string& systemTemp, const std::string& ownExecutable);

// The real thing: $TMPDIR or /tmp, and /proc/self/exe.
std::string GetTempFolder();
