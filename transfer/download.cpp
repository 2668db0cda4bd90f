#include "transfer/download.h"

#include "files/file_descriptor.h"
#include "files/regular_file.h"
#include "files/replacing_file.h"
#include "transfer/curl_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

using Reason = DownloadResult::Reason;

// Large writes: libcurl hands over at most its receive buffer, often much
// less (chunked or decoded answers); collecting them saves system calls.
constexpr std::size_t OutputBufferBytes = 1 << 20;

bool WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

class BufferedFileSink : public BodySink {
public:
    explicit BufferedFileSink(int fd) : fd_(fd), buffer_(std::make_unique<char[]>(OutputBufferBytes)) {}

    bool Take(const char* data, std::size_t length) override
    {
        // Large pieces (a fast server fills libcurl's whole buffer) go to the
        // file as they are, without a copy; small ones are gathered, so that
        // the file sees few large writes either way.
        if (length >= OutputBufferBytes / 4) return (used_ == 0 || Flush()) && WriteOrFail(data, length);
        if (used_ + length > OutputBufferBytes && !Flush()) return false;
        std::memcpy(buffer_.get() + used_, data, length);
        used_ += length;
        return true;
    }

    bool Flush()
    {
        const std::size_t pending = used_;
        used_ = 0;
        return WriteOrFail(buffer_.get(), pending);
    }

private:
    bool WriteOrFail(const char* data, std::size_t length)
    {
        if (WriteAll(fd_, data, length)) return true;
        StopReason = Reason::WriteFailed;
        StopDetail = std::strerror(errno);
        return false;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// Collects the body in memory; the request's MaxBytes bounds it.
class TextSink : public BodySink {
public:
    explicit TextSink(std::string& text) : text_(text) {}
    bool Take(const char* data, std::size_t length) override
    {
        text_.append(data, length);
        return true;
    }

private:
    std::string& text_;
};

DownloadResult WriteFailure(const std::string& detail)
{
    DownloadResult result;
    result.Why = Reason::WriteFailed;
    result.Detail = detail;
    return result;
}

TransferSetup SetupFor(const DownloadRequest& request)
{
    TransferSetup setup;
    setup.Address = request.Address;
    setup.Use = request.Use;
    setup.MaxBytes = request.MaxBytes;
    setup.Progress = request.Progress ? &request.Progress : nullptr;
    setup.LowSpeedSeconds = request.LowSpeedSeconds;
    setup.TotalTimeoutSeconds = request.TotalTimeoutSeconds;
    setup.AcceptCompressed = request.AcceptCompressed;
    return setup;
}

DownloadResult Unreadable(std::string detail)
{
    DownloadResult result;
    result.Why = Reason::FileUnreadable;
    result.Detail = std::move(detail);
    return result;
}

// As for a transfer, a throwing handler counts as a cancel.
bool WantsCancel(const DownloadProgressHandler& progress, std::uint64_t now, std::uint64_t total)
{
    try {
        return progress && progress(now, total);
    } catch (...) {
        return true;
    }
}

// A local PAD file: no connection, but the same reports and cancel as a
// download, and the same size limit.
DownloadResult CopyLocalFile(const DownloadRequest& request, int fd)
{
    DownloadResult result;
    const DownloadProgressHandler& progress = request.Progress;
    if (WantsCancel(progress, 0, 0)) {
        result.Why = Reason::Cancelled;
        return result;
    }
    constexpr std::uint64_t unlimited = std::numeric_limits<std::size_t>::max();
    const auto limit =
        static_cast<std::size_t>(request.MaxBytes > 0 ? std::min(request.MaxBytes, unlimited) : unlimited);
    const FileRead read = ReadWholeRegularFile(request.Address, limit);
    if (read.Error == FileReadError::TooLarge) {
        result.Why = Reason::TooLarge;
        return result;
    }
    if (read.Error != FileReadError::None) return Unreadable(WhyNotRead(read));
    if (!WriteAll(fd, read.Text.data(), read.Text.size())) return WriteFailure(std::strerror(errno));
    result.Bytes = read.Text.size();
    if (WantsCancel(progress, result.Bytes, result.Bytes)) {
        result.Why = Reason::Cancelled;
        result.Bytes = 0;
    }
    return result;
}

DownloadResult Transfer(const DownloadRequest& request, int fd)
{
    if (request.Use == AddressUse::DownloadFromSettings && IsLocalPath(request.Address))
        return CopyLocalFile(request, fd);
    BufferedFileSink sink(fd);
    DownloadResult result = RunTransfer(SetupFor(request), sink);
    if (result && !sink.Flush()) return WriteFailure(sink.StopDetail);
    return result;
}

// A device has no partial contents to guard and cannot be renamed onto.
DownloadResult IntoDevice(const DownloadRequest& request)
{
    FileDescriptor device(::open(request.Destination.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!device.Valid()) return WriteFailure(std::strerror(errno));
    DownloadResult result = Transfer(request, device.Get());
    if (!device.Close() && result) return WriteFailure(std::strerror(errno));
    return result;
}

}  // namespace

bool IsLocalPath(std::string_view address)
{
    return address.starts_with('/') || address.starts_with("./") || address.starts_with("../");
}

DownloadResult DownloadToFile(const DownloadRequest& request)
{
    // Nothing is created and no server contacted for an address that will
    // not be fetched or a destination that cannot be one.
    if (DownloadResult checked = CheckAddress(request.Address, request.Use); !checked) return checked;
    const std::string& destination = request.Destination;
    if (destination.empty() || destination.back() == '/' || destination.find('\0') != std::string::npos)
        return WriteFailure("not a file name");
    struct stat existing {};
    if (::lstat(destination.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return WriteFailure(std::strerror(EISDIR));
        if (S_ISCHR(existing.st_mode)) return IntoDevice(request);
    }

    // A temporary of fixed short length beside it: any name the system
    // allows for the file itself (up to 255 bytes) also works.
    const auto slash = destination.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : destination.substr(0, slash + 1);
    ReplacingFile file;
    if (!file.CreateIn(folder)) return WriteFailure(std::strerror(file.Error()));
    DownloadResult result = Transfer(request, file.Fd());
    // The temporary folder needs no sync: a crash loses nothing of value.
    if (result && !file.Commit(destination, false)) return WriteFailure(std::strerror(file.Error()));
    return result;  // a failure removes the temporary with the ReplacingFile
}

DownloadResult DownloadToText(const DownloadRequest& request, std::string& text)
{
    text.clear();
    TextSink sink(text);
    return RunTransfer(SetupFor(request), sink);
}

}  // namespace quilvern
