/*
 * Brings 64-bit amounts into the range of int for the bar.
 */
#include "steps/progress_scale.h"

#include <climits>

namespace quilvern {

ProgressScale ScaleProgress(std::uint64_t progress, std::uint64_t progressMax)
{
    // With a 32-bit int, a total of 4294967296 is halved twice to 1073741824, and a progress of
    // 3221225472 becomes 805306368: still three quarters.
    while (progressMax > static_cast<std::uint64_t>(INT_MAX)) {
        progressMax >>= 1;
        progress >>= 1;
    }
    if (progress > progressMax) progress = progressMax;
    return {static_cast<int>(progressMax), static_cast<int>(progress)};
}

}  // namespace quilvern
