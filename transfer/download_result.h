#pragma once
// How a download ended, with enough detail for a diagnostic line.
#include <cstdint>
#include <string>

namespace quilvern {

struct DownloadResult {
    enum class Reason {
        Done,
        Cancelled,         // the progress handler asked to stop (or threw)
        HttpStatus,        // an answer outside 200..299; Status holds it
        TooLarge,          // more bytes than the request's cap
        TimedOut,          // the connect or the whole-transfer limit ran out
        Stalled,           // the low-speed limit: no bytes for too long
        WriteFailed,       // the destination could not be made, written or put in place
        RefusedAddress,    // a scheme the address policy does not allow, also after a redirect
        MalformedAddress,  // empty, holding a NUL, or not an address libcurl can read
        NetworkError,      // anything else libcurl reports; Detail holds its text
        FileUnreadable,    // a path on this machine that is no readable regular file; Detail says why
        LocalFailure,      // this machine's own: a limit (descriptors, memory, file size), libcurl not loaded
    };

    Reason Why = Reason::Done;
    long Status = 0;          // the last HTTP status seen, 0 when none
    std::string Detail;       // libcurl's own error text, or the system's for a write
    std::uint64_t Bytes = 0;  // body bytes as they came over the wire (before decoding)
    int Resumes = 0;          // how often a broken transfer was taken up where it broke
    // The validators of the answer the body came from, "" when it gave none.
    std::string ETag;
    std::string LastModified;
    std::string ContentDisposition;  // the header's value, "" when none
    std::string FinalAddress;        // where the redirects ended, as libcurl fetched it

    explicit operator bool() const { return Why == Reason::Done; }

    // One line, e.g. "HTTP status 404" or "network error: Could not resolve host: x";
    // resumed transfers say how often.
    std::string Describe() const;
};

// Whether errno `error` is a limit of this machine or process (too many
// open files, no memory, the file size limit) rather than of the place
// written to or the connection: another folder or server would fail alike.
bool IsLocalLimitError(int error);

}  // namespace quilvern
