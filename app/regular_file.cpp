/*
 * Reads a regular file into a string under a size limit. The type and size are checked on the open
 * descriptor, not on the path, so the file checked is the file read; the limit is then enforced
 * again during the loop.
 */
#include "regular_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every return path; copying is deleted because two owners would close it
// twice.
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

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) return std::nullopt;
    struct stat info {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return std::nullopt;

    std::string text;
    // The reported size only reserves memory. The loop reads until end of file, so a file that
    // reports 0 bytes but has content is still read.
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count == 0) return text;  // a file that shrank since fstat gives what is there
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        // The file may have grown since fstat.
        if (text.size() + static_cast<std::size_t>(count) > maxBytes) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}
