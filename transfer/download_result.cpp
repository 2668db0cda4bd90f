/*
 * Puts a download's outcome into one diagnostic line, and tells errno values that mean a local
 * limit from the rest.
 */
#include "transfer/download_result.h"

#include "text/text_routines.h"

#include <cerrno>

namespace quilvern {

std::string DownloadResult::Describe() const
{
    // The copy's count is zero, so the recursion goes one level deep: status 404 with 2 resumes
    // gives "HTTP status 404 (resumed 2 times)".
    if (Resumes > 0) {
        DownloadResult once = *this;
        once.Resumes = 0;
        return once.Describe() + " (resumed " + std::to_string(Resumes) + (Resumes == 1 ? " time)" : " times)");
    }
    switch (Why) {
    case Reason::Done: return "done, " + std::to_string(Bytes) + " bytes received";
    case Reason::Cancelled: return "cancelled";
    case Reason::HttpStatus: return "HTTP status " + std::to_string(Status);
    case Reason::TooLarge: return "too large";
    case Reason::TimedOut: return WithDetail("timed out", Detail);
    case Reason::Stalled: return WithDetail("stalled", Detail);
    case Reason::WriteFailed: return WithDetail("write failed", Detail);
    case Reason::RefusedAddress: return WithDetail("refused address", Detail);
    case Reason::MalformedAddress: return WithDetail("malformed address", Detail);
    case Reason::NetworkError: return WithDetail("network error", Detail);
    case Reason::FileUnreadable: return WithDetail("cannot be read", Detail);
    case Reason::LocalFailure: return WithDetail("failed on this machine", Detail);
    }
    // Every enumerator returns above; only a value outside the enumeration gets here.
    return "unknown";
}

bool IsLocalLimitError(int error)
{
    // ENOSPC is absent because a full disk belongs to the folder written to.
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS || error == EFBIG;
}

}  // namespace quilvern
