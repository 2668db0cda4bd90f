#pragma once
// The progress bar counts in int; downloads may be larger.
#include <cstdint>

namespace quilvern {

struct ProgressScale {
    int Maximum = 0;
    int Position = 0;
    bool operator==(const ProgressScale&) const = default;
};

// Both values halved together until the total fits in an int, so the bar
// shows the same share; an amount past the total stops at the total.
ProgressScale ScaleProgress(std::uint64_t progress, std::uint64_t progressMax);

}  // namespace quilvern
