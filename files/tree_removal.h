#pragma once
// Emptying a folder of everything in it, on open folder descriptors only:
// every entry is reached relative to its open folder, links are removed and
// never followed, and the removal stays on the folder's own file system. A
// mount inside (a bind mount, a tmpfs), whoever made it, is left as it is,
// with everything in it. Async-signal-safe: no allocation, no stdio, so that
// a signal handler can use it.
#include <sys/types.h>

namespace quilvern {

// Where a folder lives: its device, and whether it is the root of a mount.
struct FolderPlace {
    dev_t Device = 0;
    bool MountRoot = false;
};

// The place of the open folder; false when it cannot be told (then nothing
// may be removed in it).
bool PlaceOfFolder(int folder, FolderPlace& place);

// Removes everything inside the open folder that lies on `device`; folders
// on another device, or at the root of a mount, are not entered. The caller
// removes the folder itself by its name in its open parent.
void RemoveFolderContents(int folder, dev_t device);

}  // namespace quilvern
