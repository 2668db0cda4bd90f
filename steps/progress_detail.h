#pragma once
// The line under the progress bar: how much has arrived, of how much, how
// fast, and about how long is left ("12.3 MB of 45.6 MB, 2.1 MB/s, about
// 15 s left"), in the user's language and number format. Sizes are in
// units of 1000 bytes, as desktops' file managers and browsers show them.
#include <cstdint>
#include <optional>
#include <string>

namespace quilvern {

// The user's way of writing numbers: the window reads it from the desktop's
// locale; the default is the C locale's.
struct NumberFormat {
    std::string DecimalPoint = ".";
    bool operator==(const NumberFormat&) const = default;
};

// "950 bytes", "12.3 MB", "1.2 GB": three figures at most, one decimal below 100.
std::string SizeText(std::uint64_t bytes, const NumberFormat& format);
// "2.1 MB/s".
std::string SpeedText(double bytesPerSecond, const NumberFormat& format);
// "about 15 s left", "about 3 min left", "about 2 h left": rounded up to the
// unit shown, so that the time left never reads 0 before the end.
std::string TimeLeftText(double seconds);

// The whole line. total 0: the size is not known (the bytes so far and the
// speed); no rate yet: the amounts only.
std::string ProgressDetailText(std::uint64_t received, std::uint64_t total, std::optional<double> bytesPerSecond,
                               const NumberFormat& format);

}  // namespace quilvern
