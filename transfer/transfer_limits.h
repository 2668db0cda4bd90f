#pragma once
// The limits of every transfer, in one place: the wizard and the check tool
// use the same ones, so that an author sees exactly what the wizard accepts.
#include <chrono>
#include <cstdint>

namespace quilvern {

// A server that does not answer the connection this long is out of reach.
inline constexpr long ConnectTimeoutSeconds = 30;

// Below 1 byte a second for this long, a transfer fails.
inline constexpr long LowSpeedSeconds = 60;

// A download that breaks after some bytes arrived is taken up where it
// broke this often, after a pause that doubles each time.
inline constexpr int MaxResumes = 3;
inline constexpr std::chrono::milliseconds FirstResumePause{250};

// The longest a download without progress reports (PAD file, probes) may
// take in all: nobody can cancel it.
inline constexpr long DownloadWithoutProgressSeconds = 120;

// The bounds a caller may shorten (tests of a server that stalls do); the
// defaults are the limits above.
struct TransferBounds {
    long WithoutProgressSeconds = DownloadWithoutProgressSeconds;
};

// Real PAD files are a few kilobytes; this keeps an endless answer off the
// user's disk.
inline constexpr std::uint64_t MaxPadFileBytes = 16ull * 1024 * 1024;

// The check tool downloads an update only to check its signature, where
// nobody can cancel it: an endless answer must not fill the disk. Larger
// releases than this are not checked.
inline constexpr std::uint64_t MaxCheckedUpdateBytes = 4ull * 1024 * 1024 * 1024;

}  // namespace quilvern
