#pragma once
// Whole-file download of one address into one file, streamed to disk.
#include <cstdint>
#include <functional>
#include <string>

// Called with the amount so far and the total (0 when unknown); returns true
// to cancel the download.
using DownloadProgressHandler = std::function<bool(std::uint64_t progress, std::uint64_t progressMax)>;

enum class AddressTrust {
    Settings,    // from the user's own settings: http, https, ftp, ftps, file
    Downloaded,  // from a downloaded file: http, https, ftp, ftps only
};

struct DownloadRequest {
    std::string Address;
    std::string Destination;                  // the file written
    AddressTrust Trust = AddressTrust::Downloaded;
    std::uint64_t MaxBytes = 0;               // 0: no limit; larger downloads fail
    DownloadProgressHandler Progress;         // empty: no reports, no cancel
    long ConnectTimeoutSeconds = 30;
    long LowSpeedSeconds = 60;                // below 1 byte/s this long fails
    // Whole transfer, redirects included; 0: no limit. A server dripping a
    // few bytes a second passes the connect and low-speed limits forever, so
    // downloads the user cannot cancel (no Progress) need this bound.
    // libcurl refuses values below 0 or above 2147483; the download then fails.
    long TotalTimeoutSeconds = 0;
};

// True only on plain success. HTTP answers outside 200..299 (also a 3xx
// without a Location to follow), failed connections, unresolvable hosts, an
// unwritable destination, a forbidden scheme (also after a redirect), an
// exceeded size or time limit and a cancel are all false.
bool DownloadToFile(const DownloadRequest& request);
