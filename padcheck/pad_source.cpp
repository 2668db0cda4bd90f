#include "padcheck/pad_source.h"

#include "files/regular_file.h"
#include "transfer/address_policy.h"
#include "transfer/download.h"
#include "transfer/transfer_limits.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace quilvern {

namespace {

const std::string LimitText = "16 MiB";

PadSource Failed(std::string reason)
{
    return PadSource{false, {}, std::move(reason)};
}

PadSource ReadLocalFile(const std::string& path)
{
    // Told apart before opening, for a clear message; the read itself is
    // still refused for anything but a regular file of at most the limit,
    // so that a pipe cannot hang the check nor a device fill its memory.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Failed(path + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return Failed(path + " is a folder, not a PAD file");
    if (!S_ISREG(info.st_mode)) return Failed(path + " is not a regular file (a pipe, device or socket): not read");
    if (static_cast<std::uintmax_t>(info.st_size) > MaxPadFileBytes)
        return Failed(path + " is larger than " + LimitText + ", the most the wizard accepts for a PAD file");
    std::optional<std::string> text = ReadRegularFile(path, MaxPadFileBytes);
    if (!text) return Failed(path + " cannot be read (or it changed while it was read)");
    return PadSource{true, std::move(*text), {}};
}

// Kept in memory: the check never writes a file, so no temporary folder
// (and no one else's, through TMPDIR) is involved.
PadSource FetchAddress(const std::string& address, long totalSeconds)
{
    DownloadRequest request;
    request.Address = address;
    request.Use = AddressUse::DownloadFromSettings;  // a PAD address is the user's own setting
    request.MaxBytes = MaxPadFileBytes;
    request.TotalTimeoutSeconds = totalSeconds;
    request.AcceptCompressed = true;
    std::string text;
    if (const DownloadResult result = DownloadToText(request, text); !result)
        return Failed("the download of " + address + " failed: " + result.Describe());
    return PadSource{true, std::move(text), {}};
}

}  // namespace

bool IsAddress(const std::string& fileOrAddress)
{
    // A scheme and "://"; anything else names a local file.
    const std::string scheme = AddressScheme(fileOrAddress);
    return !scheme.empty() && fileOrAddress.compare(scheme.size(), 3, "://") == 0;
}

PadSource ReadPadSource(const std::string& fileOrAddress, long totalSeconds)
{
    return IsAddress(fileOrAddress) ? FetchAddress(fileOrAddress, totalSeconds) : ReadLocalFile(fileOrAddress);
}

}  // namespace quilvern
