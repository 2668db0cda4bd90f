#pragma once
#include <string>

namespace quilvern {

// A name from the PAD file may only be used as a file name when it is not
// empty, does not start with "." (no hidden file, no "." or ".."), and holds
// no path separator, no NUL and no hidden character (HoldsHiddenCharacters:
// controls, bidi and zero-width characters).
bool IsSafeUpdateFileName(const std::string& name);

// Copies tempFolder + fileName to saveFolder + "/" + fileName (a folder,
// not a link to one), replacing a
// file or a link already there (anything else under the name fails the copy
// with nothing changed); the temporary copy is kept. The copy is written under
// a temporary name in saveFolder, synced, and renamed over the final name:
// a failure (a full disk) leaves an old file of that name whole, and a link
// under the name is replaced, not written through. Streams, never loads the
// file whole. False on any failure.
bool CopyUpdateFile(const std::string& tempFolder, const std::string& saveFolder, const std::string& fileName);

// The same into the folder open as saveFolder (see OpenChosenFolder): the
// check for a file under the name, the temporary, the rename and the sync
// all go by that descriptor, never by the folder's path.
bool CopyUpdateFile(const std::string& tempFolder, int saveFolder, const std::string& fileName);

}  // namespace quilvern
