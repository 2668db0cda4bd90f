#pragma once
// The last answer of an address, kept in the user's cache between runs so
// that the next request can ask whether it changed (If-None-Match,
// If-Modified-Since) and a "304 Not Modified" costs a few hundred bytes
// instead of the whole file. Kept only for answers that carry a validator.
#include "transfer/download_result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilvern {

struct KeptAnswer {
    std::string ETag;
    std::string LastModified;
    std::string Body;
};

// The answer of kind ("pad-answer", say) kept for address in folder, with
// a body of at most maxBodyBytes; none for a missing, damaged, oversized or
// foreign entry, and why for the diagnostics.
std::optional<KeptAnswer> ReadKeptAnswer(const std::string& folder, std::string_view kind, std::string_view address,
                                         std::uint64_t maxBodyBytes, std::string& why);

// Keeps the answer in place of the old one; "" when kept, else why not.
// An answer without a validator, or with one too long to be a real one, is
// not kept.
std::string WriteKeptAnswer(const std::string& folder, std::string_view kind, std::string_view address,
                            const KeptAnswer& answer);

// The request headers that ask whether the kept answer is still current.
std::vector<std::string> ConditionalHeaders(const KeptAnswer& answer);

// Whether a download answered "not modified" to the conditional headers.
bool IsNotModified(const DownloadResult& result);

}  // namespace quilvern
