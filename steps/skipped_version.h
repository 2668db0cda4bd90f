#pragma once
// The version of a program the user asked not to be reminded of, kept per
// PAD address in the state store: a silent check that finds that version
// again ends as if up to date; a newer one is offered again.
#include <cstddef>
#include <string>
#include <string_view>

namespace quilvern {

// A version longer than this is never remembered (no PAD file names one).
inline constexpr std::size_t MaxSkippedVersionBytes = 1024;

struct SkippedVersion {
    bool Found = false;
    std::string Version;
    std::string Why;  // why none was found, for the diagnostics
};

// The version skipped for this PAD address, if any.
SkippedVersion ReadSkippedVersion(std::string_view padAddress);

// Remembers version as skipped for this PAD address ("" forgets it); "" when
// it was kept, else why not.
std::string RememberSkippedVersion(std::string_view padAddress, std::string_view version);

}  // namespace quilvern
