#pragma once
// Warnings from asking the download address for its headers: a broken link,
// or a size far from the one the PAD file announces.
#include "pad/pad_fields.h"
#include "padcheck/warning.h"
#include "transfer/transfer_limits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

struct ProbeAnswer {
    bool Reached = false;
    std::string Reason;                 // why not, when not reached
    std::optional<std::uint64_t> Size;  // the size the server reports, if any
};

// fileSizeBytes: the PAD file's File_Size_Bytes value (the wizard does not
// read it; authors fill both). Differences above 10 % are warned about.
// The real question, through the wizard's transfer code and the address
// rules for a download named by a PAD file.
// totalSeconds bounds each request (the wizard's own bound by default).
ProbeAnswer AskDownloadAddress(const std::string& address, long totalSeconds = DownloadWithoutProgressSeconds);

void CheckProbeAnswer(const ProbeAnswer& answer, const PadFieldValues& fields, std::string_view fileSizeBytes,
                      std::size_t downloadOffset, WarningSink& sink);

}  // namespace quilvern
