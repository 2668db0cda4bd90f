// The line under the progress bar and the rate it is made from: what a user
// reads, in the C locale and with another decimal point, and estimates that
// neither jump at the start nor outlive a stall.
#include "steps/progress_detail.h"
#include "steps/transfer_rate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quilvern {
namespace {

using namespace std::chrono_literals;

const NumberFormat Point;
const NumberFormat Comma{","};

TEST(ProgressDetail, SizesHaveThreeFiguresAndTheUsersDecimalPoint)
{
    struct Case {
        std::uint64_t bytes;
        const char* point;
        const char* comma;
    };
    // clang-format off
    const Case cases[] = {
        {0, "0 bytes", "0 bytes"},
        {1, "1 byte", "1 byte"},
        {999, "999 bytes", "999 bytes"},
        {1000, "1.0 kB", "1,0 kB"},
        {1049, "1.0 kB", "1,0 kB"},
        {1050, "1.1 kB", "1,1 kB"},
        {12'345'678, "12.3 MB", "12,3 MB"},
        {99'949'999, "99.9 MB", "99,9 MB"},
        {99'950'000, "100 MB", "100 MB"},        // no "100.0": three figures
        {456'700'000, "457 MB", "457 MB"},
        {999'499'999, "999 MB", "999 MB"},
        {999'500'000, "1.0 GB", "1,0 GB"},       // not "1000 MB"
        {45'600'000'000, "45.6 GB", "45,6 GB"},
        {UINT64_MAX, "18447 PB", "18447 PB"},   // the largest unit takes what is left
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(SizeText(c.bytes, Point), c.point) << c.bytes;
        EXPECT_EQ(SizeText(c.bytes, Comma), c.comma) << c.bytes;
    }
}

TEST(ProgressDetail, TimeLeftIsRoundedUpToTheUnitShown)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0, "about 1 s left"},          // never "0" before the end
        {0.2, "about 1 s left"},
        {14.1, "about 15 s left"},
        {89, "about 89 s left"},
        {89.5, "about 2 min left"},
        {150, "about 3 min left"},
        {89 * 60, "about 89 min left"},
        {89 * 60 + 1, "about 90 min left"},
        {90 * 60, "about 90 min left"},
        {90 * 60 + 1, "about 2 h left"},
        {10 * 3600 + 1, "about 11 h left"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds;
}

TEST(ProgressDetail, TheLineSaysWhatIsKnown)
{
    struct Case {
        const char* name;
        std::uint64_t received, total;
        std::optional<double> rate;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"all known", 12'300'000, 45'600'000, 2'100'000, "12.3 MB of 45.6 MB, 2.1 MB/s, about 16 s left"},
        {"no rate yet", 0, 45'600'000, std::nullopt, "0 bytes of 45.6 MB"},
        {"size not known", 12'300'000, 0, 2'100'000, "12.3 MB, 2.1 MB/s"},
        {"size and rate not known", 512, 0, std::nullopt, "512 bytes"},
        {"stalled", 12'300'000, 45'600'000, 0.0, "12.3 MB of 45.6 MB, 0 bytes/s"},
        {"done", 45'600'000, 45'600'000, 2'100'000, "45.6 MB of 45.6 MB, 2.1 MB/s"},
        {"more than told", 50'000'000, 45'600'000, 2'100'000, "45.6 MB of 45.6 MB, 2.1 MB/s"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(ProgressDetailText(c.received, c.total, c.rate, Point), c.text) << c.name;
    EXPECT_EQ(ProgressDetailText(12'300'000, 45'600'000, 2'100'000, Comma),
              "12,3 MB of 45,6 MB, 2,1 MB/s, about 16 s left");
}

TEST(TransferRate, EstimatesFromTheLastSecondsOnly)
{
    const TransferRate::Clock::time_point start{};
    TransferRate rate;
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    rate.Add(start, 0);
    rate.Add(start + 100ms, 1'000'000);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt) << "a tenth of a second says nothing yet";
    rate.Add(start + 1s, 2'000'000);
    EXPECT_DOUBLE_EQ(*rate.BytesPerSecond(), 2'000'000.0);
    EXPECT_DOUBLE_EQ(*rate.SecondsLeft(10'000'000), 4.0);
    EXPECT_EQ(rate.SecondsLeft(0), std::nullopt) << "no known size";

    // Ten seconds of 1 MB/s, then a stall: the old speed no longer counts.
    for (int second = 2; second <= 12; ++second)
        rate.Add(start + std::chrono::seconds(second), 2'000'000 + (second - 1) * 1'000'000ull);
    EXPECT_DOUBLE_EQ(*rate.BytesPerSecond(), 1'000'000.0);
    for (int second = 13; second <= 20; ++second) rate.Add(start + std::chrono::seconds(second), 13'000'000);
    EXPECT_DOUBLE_EQ(*rate.BytesPerSecond(), 0.0);
    EXPECT_EQ(rate.SecondsLeft(20'000'000), std::nullopt) << "no end in sight";

    // A transfer that begins again starts a new estimate.
    rate.Add(start + 21s, 0);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
}

TEST(TransferRate, PacingLetsTheFirstThroughThenOnePerInterval)
{
    const TransferRate::Clock::time_point start{};
    UpdatePacing pacing(500ms);
    int due = 0;
    for (int ms = 0; ms <= 2000; ms += 10) due += pacing.Due(start + std::chrono::milliseconds(ms)) ? 1 : 0;
    EXPECT_EQ(due, 5);  // at 0, 500, 1000, 1500 and 2000 ms
    pacing.Reset();
    EXPECT_TRUE(pacing.Due(start + 2010ms));
}

}  // namespace
}  // namespace quilvern
