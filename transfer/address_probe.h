#pragma once
// Asks an address for its headers without fetching the body.
#include "transfer/address_policy.h"
#include "transfer/download_result.h"
#include "transfer/transfer_limits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quilvern {

struct ProbeResult {
    DownloadResult Result;
    std::optional<std::uint64_t> Size;  // what the server reports, when it does
};

// A HEAD request; where the server refuses HEAD (405, 501 or another error
// status) a GET of the first byte instead. Size is the Content-Length of the
// HEAD answer, or the total of the ranged answer's Content-Range (its
// Content-Length when it ignored the range). Same limits and address rules
// as a download; nothing is written. No one can cancel a probe: each
// request takes totalSeconds at most.
ProbeResult ProbeAddress(const std::string& address, AddressUse use,
                         long totalSeconds = DownloadWithoutProgressSeconds);

}  // namespace quilvern
