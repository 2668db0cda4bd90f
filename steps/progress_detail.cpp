#include "steps/progress_detail.h"

#include "text/translation.h"

#include <array>
#include <cmath>
#include <string_view>

namespace quilvern {

namespace {

// Translators: sizes in units of 1000 bytes; %1 is the number.
constexpr std::array<const char*, 5> SizeUnits = {MessageId("%1 kB"), MessageId("%1 MB"), MessageId("%1 GB"),
                                                  MessageId("%1 TB"), MessageId("%1 PB")};

// value with one decimal (the user's decimal point) below 100, else whole.
std::string Figures(double value, const NumberFormat& format)
{
    const auto tenths = static_cast<std::uint64_t>(std::llround(value * 10));
    if (tenths >= 1000) return std::to_string(static_cast<std::uint64_t>(std::llround(value)));
    return std::to_string(tenths / 10) + format.DecimalPoint + std::to_string(tenths % 10);
}

std::string Joined(const std::string& first, const std::string& second)
{
    // Translators: two parts of the line under the progress bar, as a list
    // ("12.3 MB of 45.6 MB" and "2.1 MB/s").
    return FillIn(Translate("%1, %2"), {first, second});
}

}  // namespace

std::string SizeText(std::uint64_t bytes, const NumberFormat& format)
{
    if (bytes < 1000) {
        const std::string count = std::to_string(bytes);
        // Translators: a size below 1 kB.
        return FillIn(TranslatePlural("%1 byte", "%1 bytes", static_cast<unsigned long>(bytes)), {count});
    }
    // Three figures at most: what rounds to 1000 of a unit is 1.0 of the next.
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    while (unit + 1 < SizeUnits.size() && std::llround(value) >= 1000) {
        value /= 1000.0;
        ++unit;
    }
    return FillIn(Translate(SizeUnits[unit]), {Figures(value, format)});
}

std::string SpeedText(double bytesPerSecond, const NumberFormat& format)
{
    const auto bytes = static_cast<std::uint64_t>(std::llround(std::max(bytesPerSecond, 0.0)));
    // Translators: a speed; %1 is a size such as "2.1 MB".
    return FillIn(Translate("%1/s"), {SizeText(bytes, format)});
}

std::string TimeLeftText(double seconds)
{
    const double up = std::ceil(std::max(seconds, 1.0));
    if (up < 90) return FillIn(Translate("about %1 s left"), {std::to_string(static_cast<long long>(up))});
    const double minutes = std::ceil(up / 60);
    if (minutes <= 90) return FillIn(Translate("about %1 min left"), {std::to_string(static_cast<long long>(minutes))});
    return FillIn(Translate("about %1 h left"), {std::to_string(static_cast<long long>(std::ceil(minutes / 60)))});
}

std::string ProgressDetailText(std::uint64_t received, std::uint64_t total, std::optional<double> bytesPerSecond,
                               const NumberFormat& format)
{
    // Translators: the amount received of the whole, under the progress bar.
    std::string line = total > 0 ? FillIn(Translate("%1 of %2"),
                                          {SizeText(std::min(received, total), format), SizeText(total, format)})
                                 : SizeText(received, format);
    if (!bytesPerSecond) return line;
    line = Joined(line, SpeedText(*bytesPerSecond, format));
    if (total > 0 && received<total&& * bytesPerSecond> 0)
        line = Joined(line, TimeLeftText(static_cast<double>(total - received) / *bytesPerSecond));
    return line;
}

}  // namespace quilvern
