#pragma once
// One libcurl transfer with the wizard's limits, address rules, proxy and
// progress, handing the body to a sink; shared by downloads and probes.
#include "transfer/address_policy.h"
#include "transfer/download_progress.h"
#include "transfer/download_result.h"
#include "transfer/transfer_limits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quilvern {

class BodySink {
public:
    virtual ~BodySink() = default;
    // False stops the transfer; StopReason then says why (Done: had enough).
    virtual bool Take(const char* data, std::size_t length) = 0;
    DownloadResult::Reason StopReason = DownloadResult::Reason::WriteFailed;
    std::string StopDetail;
};

struct TransferSetup {
    std::string Address;  // as written; encoded the way a browser sends it
    AddressUse Use = AddressUse::DownloadFromPad;
    std::uint64_t MaxBytes = 0;
    const DownloadProgressHandler* Progress = nullptr;
    long LowSpeedSeconds = quilvern::LowSpeedSeconds;
    long TotalTimeoutSeconds = 0;
    bool AcceptCompressed = false;
    bool HeadOnly = false;
    const char* Range = nullptr;                            // e.g. "0-0"
    std::vector<std::string> Headers;                       // request headers added, e.g. "If-Range: \"v1\""
    std::function<void(std::string_view header)> OnHeader;  // each header line of each answer
};

// Address checks (empty, NUL, policy) come first: a refused address makes no
// connection.
DownloadResult CheckAddress(const std::string& address, AddressUse use);

DownloadResult RunTransfer(const TransferSetup& setup, BodySink& sink);

}  // namespace quilvern
