#include "fileversion/file_version.h"

#include "files/regular_file.h"
#include "fileversion/elf_version.h"
#include "fileversion/pe_version.h"

#include <span>
#include <string_view>

namespace quilvern {

namespace {

// No executable worth asking is this large; refusing bigger files keeps a
// stray disk image from being read into memory. The file is read rather than
// mapped so that one shrinking under us cannot fault the process.
constexpr std::size_t LargestFile = 256ull * 1024 * 1024;

}  // namespace

std::optional<FileVersion> ReadFileVersion(std::span<const std::byte> image)
{
    const auto startsWith = [&](std::string_view magic) {
        if (image.size() < magic.size()) return false;
        for (std::size_t i = 0; i < magic.size(); ++i) {
            if (image[i] != static_cast<std::byte>(magic[i])) return false;
        }
        return true;
    };
    if (startsWith("MZ")) return ReadPeFileVersion(image);
    if (startsWith("\x7f"
                   "ELF"))
        return ReadElfFileVersion(image);
    return std::nullopt;
}

std::optional<FileVersion> ReadFileVersionOfFile(const std::string& path)
{
    const auto bytes = ReadRegularFile(path, LargestFile);
    if (!bytes) return std::nullopt;
    return ReadFileVersion(std::as_bytes(std::span(*bytes)));
}

FileVersionText FormatFileVersion(const FileVersion& version)
{
    FileVersionText result;
    result.Text =
        std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." + std::to_string(version.Release);
    if (version.Build != 0) {
        const std::string build = std::to_string(version.Build);
        result.Display = result.Text + " (build " + build + ")";
        result.Text += "." + build;
    }
    return result;
}

}  // namespace quilvern
