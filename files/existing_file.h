#pragma once
#include <string>

namespace quilvern {

// Whether an entry that is not a folder is found under name. An empty name
// never counts, nor one holding a NUL byte, which the system would cut short
// and so look up some other file.
bool NamesExistingFile(const std::string& name);

}  // namespace quilvern
