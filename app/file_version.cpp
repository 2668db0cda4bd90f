#include "file_version.h"

#include "elf_version.h"
#include "pe_version.h"
#include "run_record.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace {

// No executable worth asking is this large; refusing bigger files keeps a
// stray disk image from being read into memory.
constexpr std::uint64_t kLargestFile = 256ull * 1024 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The whole regular file at path, or nullopt. The file is read rather than
// mapped so that one shrinking under us cannot fault the process.
std::optional<std::vector<std::byte>> ReadWholeFile(const std::string& path)
{
    // O_NONBLOCK: a named pipe given as the executable must not stall the
    // wizard in open(); it is refused below as not a regular file.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) return std::nullopt;
    struct stat info {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > kLargestFile) return std::nullopt;

    std::vector<std::byte> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;  // shrank since fstat: take what is there
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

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
    if (startsWith("\x7f" "ELF")) return ReadElfFileVersion(image);
    return std::nullopt;
}

std::optional<FileVersion> ReadFileVersionOfFile(const std::string& path)
{
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return ReadFileVersion(*bytes);
}

std::string GetFileVersionText(const std::string& path)
{
    const FileVersion version = ReadFileVersionOfFile(path).value_or(FileVersion{});
    std::string result = std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." +
                         std::to_string(version.Release);
    if (version.Build != 0) {
        const std::string build = std::to_string(version.Build);
        Ini.VersionDisplay = result + " (build " + build + ")";
        result += "." + build;
    }
    return result;
}
