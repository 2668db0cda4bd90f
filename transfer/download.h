#pragma once
// Whole-file download of one address into one file, streamed to disk.
#include "transfer/address_policy.h"
#include "transfer/download_progress.h"
#include "transfer/download_result.h"
#include "transfer/transfer_limits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilvern {

struct DownloadRequest {
    std::string Address;
    std::string Destination;                           // the file written
    AddressUse Use = AddressUse::DownloadFromPad;      // which schemes may be fetched
    std::uint64_t MaxBytes = 0;                        // 0: no limit; larger downloads fail (counted after decoding)
    DownloadProgressHandler Progress;                  // empty: no reports, no cancel
    long LowSpeedSeconds = quilvern::LowSpeedSeconds;  // below 1 byte/s this long fails
    // Whole transfer, redirects included; 0: no limit. A server dripping a
    // few bytes a second passes the connect and low-speed limits forever, so
    // downloads the user cannot cancel (no Progress) need this bound.
    // libcurl refuses values below 0 or above 2147483; the download then fails.
    long TotalTimeoutSeconds = 0;
    // Asks for a compressed transfer (any encoding libcurl can decode); the
    // file holds the decoded bytes. For texts that are read, never for a
    // file that is saved as the server sent it.
    bool AcceptCompressed = false;
    // Request headers added, e.g. "If-None-Match: \"v1\"".
    std::vector<std::string> Headers;
};

// Whether a download address from the user's settings is a path on this
// machine: absolute, or starting with "./" or "../". Such a file is read
// with the rules of every file the wizard reads (a regular file, at most
// MaxBytes), not fetched; the current folder resolves a relative one. A
// file: address from the user's settings ("file:///x", "file://localhost/x")
// is read the same way, never by libcurl, so that a pipe or a file of /proc
// is refused at once there too.
bool IsLocalPath(std::string_view address);

// Done only on plain success. HTTP answers outside 200..299 (also a 3xx
// without a Location to follow), failed connections, unresolvable hosts, an
// unwritable destination, a forbidden scheme (also after a redirect), an
// exceeded size or time limit and a cancel each give their own reason.
//
// The body goes to a fresh temporary beside Destination (see ReplacingFile)
// and is renamed onto Destination only when the transfer completed, so that
// a failure leaves no file under either name and an existing file there, or
// a link, is replaced and never written through. An existing character
// device (such as /dev/null) is written in place.
DownloadResult DownloadToFile(const DownloadRequest& request);

// The same transfer into memory, for a text that is read and never saved
// (Destination is not used): nothing touches the disk. Set MaxBytes, which
// bounds the text.
DownloadResult DownloadToText(const DownloadRequest& request, std::string& text);

}  // namespace quilvern
