#pragma once
// The folder the user chose, held open from the moment it was chosen: every
// later step names files relative to it, so that a folder renamed and
// replaced by a link meanwhile (in a folder others may write) never leads
// the update into the link's target.
#include "files/file_descriptor.h"

#include <string>

namespace quilvern {

// Opens path as a folder without following a link in its last component
// (trailing slashes are dropped first: they would follow one). Invalid,
// with errno set, when path is no folder or is a link.
FileDescriptor OpenChosenFolder(const std::string& path);

}  // namespace quilvern
