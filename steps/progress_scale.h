#pragma once
// The progress bar counts in int; downloads may be larger. A download whose
// size the server does not tell has Maximum 0: the bar shows it is busy, not
// how far it is.
#include <cstdint>

namespace quilvern {

struct ProgressScale {
    int Maximum = 0;  // 0: the size is not known
    int Position = 0;
    bool operator==(const ProgressScale&) const = default;
};

// Both values halved together until the total fits in an int, so the bar
// shows the same share; an amount past the total stops at the total. A
// total of 0 (not known) gives {0, 0}, however much has arrived.
ProgressScale ScaleProgress(std::uint64_t progress, std::uint64_t progressMax);

}  // namespace quilvern
