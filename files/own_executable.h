#pragma once
#include <string>

namespace quilvern {

// Full path of the running executable ("" when the system does not tell).
std::string OwnExecutablePath();

// The folder part of a path including its final separator ("" when the path
// has none).
std::string FolderOf(const std::string& path);

}  // namespace quilvern
