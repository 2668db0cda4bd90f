#pragma once
#include "text/shared_text.h"

#include <string>

namespace quilvern {

// The whole file as one 8-bit text, mapped into memory rather than copied,
// so that a 16 MiB PAD file costs no copy of its own; the text stays valid
// after the file is removed. Meant for the files of the run's own folder:
// only this user can change them, and a file shortened while mapped would
// fault on reading. A file that cannot be opened raises std::runtime_error
// with the message "Cannot open file <path>" (the path as passed); a read
// error, and a file that shrank while it was opened, are raised too.
SharedText ReadFileText(const std::string& path);

}  // namespace quilvern
