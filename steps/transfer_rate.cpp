/*
 * Estimates a transfer's speed from a queue of times and running byte totals, and limits how often
 * a display is refreshed. Add feeds and trims the queue; the rate comes from its first and last
 * samples, the time left from that rate.
 */
#include "steps/transfer_rate.h"

namespace quilvern {

void TransferRate::Add(Clock::time_point now, std::uint64_t received)
{
    if (!samples_.empty() && received < samples_.back().second) samples_.clear();
    samples_.emplace_back(now, received);
    // Keep one sample older than the window, so that the span reaches it.
    while (samples_.size() > 2 && now - samples_[1].first >= Window) samples_.pop_front();
}

std::optional<double> TransferRate::BytesPerSecond() const
{
    if (samples_.size() < 2) return std::nullopt;
    const auto span = samples_.back().first - samples_.front().first;
    // This also keeps the division below from a zero span.
    if (span < MinimumSpan) return std::nullopt;
    const double seconds = std::chrono::duration<double>(span).count();
    return static_cast<double>(samples_.back().second - samples_.front().second) / seconds;
}

std::optional<double> TransferRate::SecondsLeft(std::uint64_t total) const
{
    const std::optional<double> rate = BytesPerSecond();
    if (!rate || *rate <= 0 || total == 0) return std::nullopt;
    // A rate exists only with two samples, so back() is valid here.
    const std::uint64_t received = samples_.back().second;
    return received >= total ? 0.0 : static_cast<double>(total - received) / *rate;
}

bool UpdatePacing::Due(TransferRate::Clock::time_point now)
{
    if (last_ && now - *last_ < interval_) return false;
    // Moves only when due, so refused calls postpone nothing.
    last_ = now;
    return true;
}

}  // namespace quilvern
