#pragma once
#include "fileversion/file_version.h"

namespace quilvern {

// The fixed file version of a PE image's version resource, every offset and
// size checked against the image.
std::optional<FileVersion> ReadPeFileVersion(std::span<const std::byte> image);

}  // namespace quilvern
