#pragma once
// The text of the PAD file to check: a local file, or an address fetched
// the way the wizard fetches its PAD file (same download code, same limits).
#include <string>

namespace quilvern {

struct PadSource {
    bool Read = false;
    std::string Text;
    std::string Reason;  // why nothing was read
};

// True for "scheme://..." texts; anything else names a file.
bool IsAddress(const std::string& fileOrAddress);

// totalSeconds bounds a download; the wizard's own bound is the default.
PadSource ReadPadSource(const std::string& fileOrAddress, long totalSeconds);

}  // namespace quilvern
