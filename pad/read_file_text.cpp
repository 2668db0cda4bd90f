#include "read_file_text.h"

#include "quoted_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the descriptor so that every way out of ReadFileText closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void ThrowReadError(const std::string& path, const char* reason)
{
    throw std::runtime_error("Cannot read file " + QuoteOutsideText(path) + ": " + reason);
}

}  // namespace

std::string ReadFileText(const std::string& path)
{
    // Linux has no share modes: another process may still write the file
    // while it is read. A file that changes length under us is reported as a
    // read error below rather than returned half-read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw std::runtime_error("Cannot open file " + QuoteOutsideText(path));

    struct stat status {};
    if (::fstat(file.get(), &status) != 0) ThrowReadError(path, std::strerror(errno));
    if (S_ISDIR(status.st_mode)) ThrowReadError(path, std::strerror(EISDIR));
    if (status.st_size < 0 ||
        static_cast<std::uintmax_t>(status.st_size) > std::numeric_limits<std::size_t>::max()) {
        ThrowReadError(path, std::strerror(EFBIG));
    }

    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + done, text.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowReadError(path, std::strerror(errno));
        }
        if (got == 0) ThrowReadError(path, "the file ended before its stated size");
        done += static_cast<std::size_t>(got);
    }
    return text;
}
