#include "files/regular_file.h"

#include "files/file_descriptor.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

FileRead Failure(FileReadError error, int systemError = 0)
{
    FileRead read;
    read.Error = error;
    read.SystemError = systemError;
    return read;
}

}  // namespace

FileRead ReadWholeRegularFile(const std::string& path, std::size_t maxBytes)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) return Failure(FileReadError::CannotOpen, errno);
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) return Failure(FileReadError::Failed, errno);
    if (!S_ISREG(info.st_mode)) {
        FileRead read = Failure(FileReadError::NotRegular);
        read.IsFolder = S_ISDIR(info.st_mode);
        return read;
    }
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return Failure(FileReadError::TooLarge);

    FileRead read;
    read.StatedSize = static_cast<std::size_t>(info.st_size);
    read.Text.reserve(read.StatedSize);
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0) return read;
        if (count < 0) {
            if (errno == EINTR) continue;
            return Failure(FileReadError::Failed, errno);
        }
        // The file may have grown since fstat.
        if (read.Text.size() + static_cast<std::size_t>(count) > maxBytes) return Failure(FileReadError::TooLarge);
        read.Text.append(buffer, static_cast<std::size_t>(count));
    }
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    FileRead read = ReadWholeRegularFile(path, maxBytes);
    if (read.Error != FileReadError::None) return std::nullopt;
    return std::move(read.Text);
}

}  // namespace quilvern
