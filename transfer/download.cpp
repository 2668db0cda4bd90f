#include "transfer/download.h"

#include "files/file_descriptor.h"
#include "files/regular_file.h"
#include "files/replacing_file.h"
#include "text/text_routines.h"
#include "transfer/answer_headers.h"
#include "transfer/curl_transfer.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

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

// Writes the body to the file, and when a transfer is taken up again, puts
// the answer where it belongs: a partial answer after the bytes already
// there (only if it starts exactly there), a whole one over them.
class BufferedFileSink : public BodySink {
public:
    BufferedFileSink(int fd, std::uint64_t maxBytes)
        : fd_(fd), maxBytes_(maxBytes), buffer_(std::make_unique<char[]>(OutputBufferBytes))
    {
    }

    // A request begins; answer is filled by its header lines.
    void Begin(const AnswerHeaders* answer)
    {
        answer_ = answer;
        placed_ = false;
    }

    bool Take(const char* data, std::size_t length) override
    {
        if (!placed_ && !Place()) return false;
        if (maxBytes_ > 0 && (length > maxBytes_ || held_ > maxBytes_ - length)) {
            StopReason = Reason::TooLarge;
            return false;
        }
        held_ += length;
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

    // The body bytes the file holds (once flushed).
    std::uint64_t Held() const { return held_; }

private:
    // The first body bytes of a request: a continuation must start where
    // the file ends; any other answer is the whole file anew.
    bool Place()
    {
        placed_ = true;
        if (held_ == 0) return true;
        if (answer_ && answer_->Status == 206) {
            if (answer_->RangeStart == held_) return true;
            StopReason = Reason::NetworkError;
            StopDetail = "the server resumed at another byte than asked";
            return false;
        }
        if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
            StopReason = Reason::WriteFailed;
            StopDetail = std::strerror(errno);
            return false;
        }
        held_ = 0;
        return true;
    }

    bool WriteOrFail(const char* data, std::size_t length)
    {
        if (WriteAll(fd_, data, length)) return true;
        StopReason = IsLocalLimitError(errno) ? Reason::LocalFailure : Reason::WriteFailed;
        StopDetail = std::strerror(errno);
        return false;
    }

    int fd_;
    std::uint64_t maxBytes_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t held_ = 0;
    const AnswerHeaders* answer_ = nullptr;
    bool placed_ = false;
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

// A write that failed with errno `error`.
DownloadResult WriteFailure(int error)
{
    DownloadResult result = WriteFailure(std::strerror(error));
    if (IsLocalLimitError(error)) result.Why = Reason::LocalFailure;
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
    setup.Headers = request.Headers;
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

// The path a local address names: a path as it is; a file: address
// ("file:///x", "file://localhost/x", "file:/x") decoded, without its query
// or fragment. An error text instead for a file: address that names another
// machine, no absolute path, or a NUL.
bool LocalPathOf(const std::string& address, std::string& path)
{
    if (IsLocalPath(address)) {
        path = address;
        return true;
    }
    std::string_view rest = std::string_view(address).substr(5);  // past "file:"
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && LowerCaseAscii(host) != "localhost") {
            path = "a file: address of another machine";
            return false;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with('/')) {
        path = "a file: address without an absolute path";
        return false;
    }
    path = PercentDecoded(rest);
    if (path.find('\0') != std::string::npos) {
        path = "a file: address holding a NUL";
        return false;
    }
    return true;
}

// A local PAD file (a path or a file: address): no connection, but the
// same reports and cancel as a download, and the same size limit; read
// with the rules of every file the wizard reads, so that a pipe or a file
// of /proc is refused at once instead of blocking.
FileRead ReadLocalFile(const DownloadRequest& request, DownloadResult& result)
{
    std::string path;
    if (!LocalPathOf(request.Address, path)) {
        result = Unreadable(path);
        return {};
    }
    constexpr std::uint64_t unlimited = std::numeric_limits<std::size_t>::max();
    const auto limit =
        static_cast<std::size_t>(request.MaxBytes > 0 ? std::min(request.MaxBytes, unlimited) : unlimited);
    FileRead read = ReadWholeRegularFile(path, limit);
    if (read.Error == FileReadError::TooLarge)
        result.Why = Reason::TooLarge;
    else if (read.Error != FileReadError::None)
        result = Unreadable(WhyNotRead(read));
    return read;
}

DownloadResult CopyLocalFile(const DownloadRequest& request, int fd)
{
    DownloadResult result;
    const DownloadProgressHandler& progress = request.Progress;
    if (WantsCancel(progress, 0, 0)) {
        result.Why = Reason::Cancelled;
        return result;
    }
    const FileRead read = ReadLocalFile(request, result);
    if (!result) return result;
    if (!WriteAll(fd, read.Text.data(), read.Text.size())) return WriteFailure(errno);
    result.Bytes = read.Text.size();
    if (WantsCancel(progress, result.Bytes, result.Bytes)) {
        result.Why = Reason::Cancelled;
        result.Bytes = 0;
    }
    return result;
}

// Only the user's own addresses may name a file on this machine.
bool IsReadLocally(const DownloadRequest& request)
{
    return request.Use == AddressUse::DownloadFromSettings &&
           (IsLocalPath(request.Address) || AddressScheme(request.Address) == "file");
}

// A break that another request may mend: the connection failed or ended
// short, or the server stopped sending.
bool MayResume(const DownloadResult& result)
{
    return result.Why == Reason::NetworkError || result.Why == Reason::Stalled || result.Why == Reason::TimedOut;
}

// Waits before taking a transfer up again, with the reports going on so
// that a Cancel still acts at once; true when cancelled.
bool PauseCancelled(const DownloadProgressHandler& progress, std::uint64_t now, std::uint64_t total,
                    std::chrono::milliseconds pause)
{
    const auto until = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < until) {
        if (WantsCancel(progress, now, total)) return true;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(std::chrono::milliseconds(50), pause));
    }
    return false;
}

// resumable: the file may be truncated and continued (a regular file).
DownloadResult Transfer(const DownloadRequest& request, int fd, bool resumable)
{
    if (IsReadLocally(request)) return CopyLocalFile(request, fd);
    BufferedFileSink sink(fd, request.MaxBytes);
    TransferSetup setup = SetupFor(request);
    AnswerHeaders answer;
    setup.OnHeader = [&answer](std::string_view line) { answer.Take(line); };

    // The reports count the whole file: a continuation's bytes come after
    // those already held, and the bar keeps its place while the next
    // request waits for its answer.
    std::uint64_t before = 0;
    std::uint64_t lastTotal = 0;
    bool answered = false;
    DownloadProgressHandler reports;
    if (request.Progress) {
        reports = [&](std::uint64_t now, std::uint64_t total) {
            if (!answered && now == 0 && total == 0) return request.Progress(before, lastTotal);
            answered = true;
            const bool continued = answer.Status == 206 && answer.RangeStart == before;
            const std::uint64_t base = continued && before > 0 ? before : 0;
            if (total > 0) lastTotal = base + total;
            return request.Progress(base + now, total > 0 ? base + total : 0);
        };
        setup.Progress = &reports;
    }
    // Limits hold for all requests together.
    const auto started = std::chrono::steady_clock::now();
    const auto remainingSeconds = [&]() -> long {
        if (request.TotalTimeoutSeconds <= 0) return 0;
        const auto spent = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        return request.TotalTimeoutSeconds - static_cast<long>(spent.count());
    };

    std::string validator;
    std::string range;
    std::string ifRange;
    std::uint64_t wireBytes = 0;
    int resumes = 0;
    for (;;) {
        before = sink.Held();
        answered = false;
        sink.Begin(&answer);
        DownloadResult result = RunTransfer(setup, sink);
        const bool flushed = sink.Flush();
        wireBytes += result.Bytes;
        // A whole answer is another copy of the file: its validators count.
        if (answer.Status != 206 && !answer.RangeValidator().empty()) validator = answer.RangeValidator();
        if (result && !flushed) {
            result.Why = sink.StopReason;
            result.Detail = sink.StopDetail;
            return result;
        }
        result.Resumes = resumes;
        result.Bytes = wireBytes;
        result.ETag = answer.ETag;
        result.LastModified = answer.LastModified;
        result.ContentDisposition = answer.ContentDisposition;
        if (result || !flushed || !resumable || request.AcceptCompressed || !MayResume(result) || sink.Held() == 0 ||
            validator.empty() || resumes == MaxResumes)
            return result;
        ++resumes;
        if (PauseCancelled(request.Progress, sink.Held(), lastTotal, FirstResumePause * (1 << (resumes - 1)))) {
            result.Why = Reason::Cancelled;
            return result;
        }
        if (request.TotalTimeoutSeconds > 0) {
            const long remaining = remainingSeconds();
            if (remaining <= 0) return result;
            setup.TotalTimeoutSeconds = remaining;
        }
        range = std::to_string(sink.Held()) + "-";
        setup.Range = range.c_str();
        ifRange = "If-Range: " + validator;
        setup.Headers = request.Headers;
        setup.Headers.push_back(ifRange);
    }
}

// A device has no partial contents to guard and cannot be renamed onto.
DownloadResult IntoDevice(const DownloadRequest& request)
{
    FileDescriptor device(::open(request.Destination.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!device.Valid()) return WriteFailure(errno);
    DownloadResult result = Transfer(request, device.Get(), false);
    if (!device.Close() && result) return WriteFailure(errno);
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
    if (!file.CreateIn(folder)) return WriteFailure(file.Error());
    DownloadResult result = Transfer(request, file.Fd(), true);
    // The temporary folder needs no sync: a crash loses nothing of value.
    if (result && !file.Commit(destination, false)) return WriteFailure(file.Error());
    return result;  // a failure removes the temporary with the ReplacingFile
}

DownloadResult DownloadToText(const DownloadRequest& request, std::string& text)
{
    text.clear();
    if (IsReadLocally(request)) {
        DownloadResult result;
        if (WantsCancel(request.Progress, 0, 0)) {
            result.Why = Reason::Cancelled;
            return result;
        }
        FileRead read = ReadLocalFile(request, result);
        if (result) {
            result.Bytes = read.Text.size();
            text = std::move(read.Text);
        }
        return result;
    }
    TextSink sink(text);
    return RunTransfer(SetupFor(request), sink);
}

}  // namespace quilvern
