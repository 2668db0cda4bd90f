#pragma once
#include "fileversion/version_numbers.h"

#include <cstddef>
#include <optional>
#include <span>

namespace quilvern {

// The "version" member of an ELF image's package metadata note (owner "FDO",
// type 0xcafe1a7e), read as up to four dot-separated numbers of 0 to 65535.
std::optional<FileVersion> ReadElfFileVersion(std::span<const std::byte> image);

}  // namespace quilvern
