#pragma once
// The progress callback of a download, in a header of its own so that the
// transfer below a download takes it without including the download.
#include <cstdint>
#include <functional>

namespace quilvern {

// Called with the amount so far and the total (0 when unknown), at least ten
// times a second while a download runs (also while it waits for a server)
// and once more when it completed; returns true to cancel the download.
using DownloadProgressHandler = std::function<bool(std::uint64_t progress, std::uint64_t progressMax)>;

}  // namespace quilvern
