#pragma once
// File versions of executables: PE files (Windows programs and libraries) by
// their version resource, ELF files by their package metadata note.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quilvern {

struct FileVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
    bool operator==(const FileVersion&) const = default;
};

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
