/*
 * Turns one request to the download address into warnings. AskDownloadAddress makes the request
 * and keeps what the report needs; CheckProbeAnswer works from that answer alone and sends nothing
 * itself. The two announced sizes are judged separately, so one answer can add two size warnings,
 * while a failed request adds one warning and skips both sizes.
 */
#include "padcheck/probe_check.h"

#include "text/quoted_text.h"
#include "transfer/address_probe.h"

#include <algorithm>
#include <charconv>

namespace quilvern {

namespace {

std::optional<std::uint64_t> WholeNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "1234 " or "1,234" gives nullopt, as does an overflowing
    // number, and that size is then not compared.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// More than 10 % of the announced size apart, in whole-number arithmetic.
bool FarApart(std::uint64_t reported, std::uint64_t announced)
{
    // Larger minus smaller, since an unsigned difference would wrap. With 1000 announced, 1100
    // passes and 1101 is too far; below 10 the tenth is 0, so any difference counts.
    const std::uint64_t difference = reported > announced ? reported - announced : announced - reported;
    return difference > announced / 10;
}

}  // namespace

ProbeAnswer AskDownloadAddress(const std::string& address, long totalSeconds)
{
    ProbeResult probe = ProbeAddress(address, AddressUse::DownloadFromPad, totalSeconds);
    ProbeAnswer answer;
    answer.Reached = static_cast<bool>(probe.Result);
    if (!answer.Reached) answer.Reason = probe.Result.Describe();
    answer.Size = probe.Size;
    return answer;
}

void CheckProbeAnswer(const ProbeAnswer& answer, const PadFieldValues& fields, std::string_view fileSizeBytes,
                      std::size_t downloadOffset, WarningSink& sink)
{
    if (fields.DownloadUrl.empty()) return;
    if (!answer.Reached) {
        sink.Add("download-fails", "Primary_Download_URL", downloadOffset,
                 "the download address " + Quoted(fields.DownloadUrl) + " fails: " + answer.Reason);
        return;
    }
    if (!answer.Size) return;
    const std::uint64_t reported = *answer.Size;
    if (const auto bytes = WholeNumber(fileSizeBytes); bytes && FarApart(reported, *bytes)) {
        sink.Add("size-differs", "File_Size_Bytes", downloadOffset,
                 "the server reports " + std::to_string(reported) + " bytes, File_Size_Bytes says " +
                     std::to_string(*bytes));
    }
    // The bound keeps the product by 1024 from wrapping to a small number that would be compared
    // as if announced.
    if (const auto kilobytes = WholeNumber(fields.FileSizeK);
        kilobytes && *kilobytes <= UINT64_MAX / 1024 && FarApart(reported, *kilobytes * 1024)) {
        sink.Add("size-differs", "File_Size_K", downloadOffset,
                 "the server reports " + std::to_string(reported) + " bytes (" + std::to_string(reported / 1024) +
                     " KB), File_Size_K says " + std::to_string(*kilobytes));
    }
}

}  // namespace quilvern
