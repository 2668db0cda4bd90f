#pragma once
// The wizard's private temporary folder. Fixed file names ("quilvern.xml",
// "quilvern.tmp") in a folder shared by all users would let another local
// user plant a fake PAD file or redirect a write through a link, so the
// folder is a private subfolder "quilvern-<uid>" of a parent folder,
// accepted only when it is a real directory owned by the user with no access
// for others; when another user holds that name, a private folder
// "quilvern-<uid>-XXXXXX" of the user's own beside it serves instead (made
// once, and found again by later runs). A parent is used only when it and
// every folder above it are owned by root or the user (and, when others may
// write to them, have the sticky bit), so that nobody else can rename the
// private folder away and put another in its place. The wizard's own folder is never used: a file
// name taken from a PAD file could replace the wizard or its settings.
#include <string>
#include <vector>

namespace quilvern {

// The parents tried in turn: $TMPDIR, /tmp, $XDG_RUNTIME_DIR, and
// $XDG_CACHE_HOME (else ~/.cache), as the wizard was started (see
// StartedValue); unset or empty ones are left out.
std::vector<std::string> PrivateFolderParents();

// The private folder under parent, made when missing, ending in "/"; "" when
// parent cannot be used.
std::string PrivateFolderUnder(const std::string& parent);

// The private folder under the first usable parent, ending in "/"; "" when
// none can be used.
std::string FindPrivateFolder(const std::vector<std::string>& parents);

// The real thing, over PrivateFolderParents().
std::string FindPrivateFolder();

}  // namespace quilvern
