#pragma once
// How fast a transfer goes, from the amounts seen over the last few seconds,
// and when the page is to hear of it again: a progress handler is called many
// times a second, a page (and the screen reader reading it) wants a few
// updates a second at most.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace quilvern {

class TransferRate {
public:
    using Clock = std::chrono::steady_clock;

    // The amount received so far at `now`; an amount smaller than the last
    // (a transfer begun again) starts the estimate afresh.
    void Add(Clock::time_point now, std::uint64_t received);
    // Bytes a second over the samples of the last Window; none until they
    // span at least MinimumSpan (a rate from a few milliseconds says nothing).
    std::optional<double> BytesPerSecond() const;
    // Seconds left at the rate for `total` bytes; none without a rate, a
    // known total, or any progress over the window.
    std::optional<double> SecondsLeft(std::uint64_t total) const;

    static constexpr Clock::duration Window = std::chrono::seconds(5);
    static constexpr Clock::duration MinimumSpan = std::chrono::milliseconds(500);

private:
    std::deque<std::pair<Clock::time_point, std::uint64_t>> samples_;
};

// True when something is due: the first time, then once `interval` has
// passed since the last time it was due.
class UpdatePacing {
public:
    explicit UpdatePacing(TransferRate::Clock::duration interval) : interval_(interval) {}
    bool Due(TransferRate::Clock::time_point now);
    void Reset() { last_.reset(); }

private:
    TransferRate::Clock::duration interval_;
    std::optional<TransferRate::Clock::time_point> last_;
};

}  // namespace quilvern
