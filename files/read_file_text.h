#pragma once
#include <string>

namespace quilvern {

// The whole file as one 8-bit text, read while others may read but not write
// it. A file that cannot be opened raises std::runtime_error with the message
// "Cannot open file <path>" (the path as passed); a read error is raised too.
std::string ReadFileText(const std::string& path);

}  // namespace quilvern
