#pragma once
// File versions of executables: PE files (Windows programs and libraries) by
// their version resource, ELF files by their package metadata note.
#include "fileversion/version_numbers.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace quilvern {

// The file version held in an executable's bytes; nullopt when it has none
// (also for truncated or malformed files).
std::optional<FileVersion> ReadFileVersion(std::span<const std::byte> image);

// The same for a file on disk; nullopt when it cannot be read.
std::optional<FileVersion> ReadFileVersionOfFile(const std::string& path);

struct FileVersionText {
    std::string Text;     // "major.minor.release", with ".build" when build is not 0
    std::string Display;  // "major.minor.release (build N)"; "" when build is 0
    bool operator==(const FileVersionText&) const = default;
};

FileVersionText FormatFileVersion(const FileVersion& version);

}  // namespace quilvern
