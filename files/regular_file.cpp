/*
 * Opens a file, checks on the open descriptor that it is regular and within the size limit, and
 * reads it to its end. OpenRegularFile makes the checks and ReadOpenedFile does the reading;
 * ReadWholeRegularFile joins the two, and ReadRegularFile reduces its result to a text or nothing.
 * Errors travel as values in the returned structs, with errno saved beside them.
 */
#include "files/regular_file.h"

#include <cerrno>
#include <cstring>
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

// Reads into text until it is full or the file ends; the number of bytes
// read, or -1 with errno set.
ssize_t ReadInto(int fd, std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::read(fd, text.data() + done, text.size() - done);
        if (count == 0) break;
        // A signal that interrupts the read is no error; the same stretch is asked for again, as
        // done has not moved.
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

OpenedFile OpenRegularFile(const std::string& path, std::size_t maxBytes)
{
    OpenedFile opened;
    opened.File = FileDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // The errno value arrives as an argument, so it is read before the descriptor is closed here,
    // which could change it.
    const auto fail = [&opened](FileReadError error, int systemError = 0) {
        opened.File = FileDescriptor();
        opened.Error = error;
        opened.SystemError = systemError;
        return std::move(opened);
    };
    if (!opened.File.Valid()) return fail(FileReadError::CannotOpen, errno);
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer holds for the file that will be
    // read even if the path is given to another one meanwhile.
    if (fstat(opened.File.Get(), &info) != 0) return fail(FileReadError::Failed, errno);
    if (!S_ISREG(info.st_mode)) {
        opened.IsFolder = S_ISDIR(info.st_mode);
        return fail(FileReadError::NotRegular);
    }
    // The sign needs its own test: -1 cast to unsigned is the largest value, which a limit of the
    // largest size_t would let through on 64-bit systems.
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return fail(FileReadError::TooLarge);
    opened.StatedSize = static_cast<std::size_t>(info.st_size);
    return opened;
}

FileRead ReadOpenedFile(OpenedFile& opened, std::size_t maxBytes)
{
    FileRead read;
    read.StatedSize = opened.StatedSize;
    // The stated size straight into the text, in one buffer.
    read.Text.resize(opened.StatedSize);
    const ssize_t count = ReadInto(opened.File.Get(), read.Text);
    if (count < 0) return Failure(FileReadError::Failed, errno);
    // A short count means the end was reached. With 100 bytes stated and 60 found, Text is cut to
    // 60 while StatedSize stays 100, which is how a caller sees the loss.
    if (static_cast<std::size_t>(count) < read.Text.size()) {
        read.Text.resize(static_cast<std::size_t>(count));
        return read;
    }
    // The file may have grown since it was opened.
    char buffer[65536];
    // A stated size of 0 also comes here, so files under /proc that state 0 but have content are
    // read too.
    for (;;) {
        const ssize_t more = ::read(opened.File.Get(), buffer, sizeof buffer);
        if (more == 0) return read;
        if (more < 0) {
            if (errno == EINTR) continue;
            return Failure(FileReadError::Failed, errno);
        }
        // Tested before appending, so Text never outgrows the limit: with maxBytes 100, 90 bytes
        // held and 20 more read, the result is TooLarge and the 90 are dropped.
        if (read.Text.size() + static_cast<std::size_t>(more) > maxBytes) return Failure(FileReadError::TooLarge);
        read.Text.append(buffer, static_cast<std::size_t>(more));
    }
}

FileRead ReadWholeRegularFile(const std::string& path, std::size_t maxBytes)
{
    OpenedFile opened = OpenRegularFile(path, maxBytes);
    if (opened.Error != FileReadError::None) {
        FileRead read = Failure(opened.Error, opened.SystemError);
        read.IsFolder = opened.IsFolder;
        return read;
    }
    return ReadOpenedFile(opened, maxBytes);
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    FileRead read = ReadWholeRegularFile(path, maxBytes);
    if (read.Error != FileReadError::None) return std::nullopt;
    return std::move(read.Text);
}

std::string WhyNotRead(const FileRead& read)
{
    switch (read.Error) {
    case FileReadError::None: break;
    case FileReadError::CannotOpen:
    case FileReadError::Failed: return std::strerror(read.SystemError);
    case FileReadError::NotRegular: return read.IsFolder ? "a folder" : "not a regular file";
    case FileReadError::TooLarge: return "too large";
    }
    return {};
}

}  // namespace quilvern
