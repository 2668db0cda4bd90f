#include "transfer/address_probe.h"

#include "text/text_routines.h"
#include "transfer/curl_transfer.h"
#include "transfer/transfer_limits.h"

#include <charconv>

namespace quilvern {

namespace {

using Reason = DownloadResult::Reason;

// The body of a ranged answer is not wanted; a server that ignores the
// range would send the whole file, so the first bytes end the transfer.
class DiscardSink : public BodySink {
public:
    DiscardSink() { StopReason = Reason::Done; }
    bool Take(const char*, std::size_t) override { return false; }
};

std::optional<std::uint64_t> NumberAt(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// Header values of the last answer (a redirect's headers are forgotten
// when the next answer's status line arrives).
struct Headers {
    std::optional<std::uint64_t> ContentLength;
    std::optional<std::uint64_t> RangeTotal;

    void Take(std::string_view line)
    {
        if (line.starts_with("HTTP/")) {
            *this = {};
            return;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const std::string name = LowerCaseAscii(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (name == "content-length") {
            ContentLength = NumberAt(value);
        } else if (name == "content-range") {
            // "bytes 0-0/12345"; "*" when the server does not know.
            const auto slash = value.find('/');
            if (slash != std::string_view::npos) RangeTotal = NumberAt(value.substr(slash + 1));
        }
    }
};

ProbeResult Ask(const std::string& address, AddressUse use, bool head, long totalSeconds)
{
    Headers headers;
    TransferSetup setup;
    setup.Address = address;
    setup.Use = use;
    setup.TotalTimeoutSeconds = totalSeconds;
    setup.HeadOnly = head;
    setup.Range = head ? nullptr : "0-0";
    setup.OnHeader = [&headers](std::string_view line) { headers.Take(line); };
    DiscardSink sink;
    ProbeResult probe;
    probe.Result = RunTransfer(setup, sink);
    if (probe.Result) {
        const bool partial = probe.Result.Status == 206;
        probe.Size = partial ? headers.RangeTotal : headers.ContentLength;
    }
    return probe;
}

}  // namespace

ProbeResult ProbeAddress(const std::string& address, AddressUse use, long totalSeconds)
{
    ProbeResult probe = Ask(address, use, true, totalSeconds);
    if (probe.Result.Why == Reason::HttpStatus) return Ask(address, use, false, totalSeconds);
    return probe;
}

}  // namespace quilvern
