#pragma once
// Limits of the PAD file download, shared by the wizard and the check tool
// so that an author sees exactly what the wizard will accept.
#include <cstdint>

namespace quilvern {

// Real PAD files are a few kilobytes; this keeps an endless answer off the
// user's disk.
inline constexpr std::uint64_t MaxPadFileBytes = 16ull * 1024 * 1024;

// The longest a download without progress reports (PAD file, probes) may
// take in all: nobody can cancel it.
inline constexpr long DownloadWithoutProgressSeconds = 120;

}  // namespace quilvern
