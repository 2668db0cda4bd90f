#pragma once
#include "fileversion/version_numbers.h"

#include <cstddef>
#include <optional>
#include <span>

namespace quilvern {

// The fixed file version of a PE image's version resource, every offset and
// size checked against the image.
std::optional<FileVersion> ReadPeFileVersion(std::span<const std::byte> image);

}  // namespace quilvern
