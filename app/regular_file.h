#pragma once
#include <cstddef>
#include <optional>
#include <string>

// The whole text of the regular file at path, when it holds at most maxBytes;
// nullopt otherwise. Opened without blocking and refused unless regular, so
// that a named pipe or a device (/dev/zero) named by the user can neither
// hang the wizard nor fill its memory; a sparse file may claim any size.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);
