#include "richtext/text_contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

using namespace quilvern;

namespace {

TEST(TextContrast, RatiosOfKnownPairs)
{
    struct Case {
        RgbColour first, second;
        double ratio;
    };
    // clang-format off
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {0, 0, 0}, 21.0},      // either order
        {{118, 118, 118}, {255, 255, 255}, 4.54},  // the lightest grey that reads on white
        {{0, 0, 255}, {50, 50, 50}, 1.49},        // fixed blue links on a dark window
        {{0, 102, 204}, {50, 50, 50}, 2.30},      // fixed blue values on a dark window
        {{0, 0, 255}, {255, 255, 255}, 8.59},
        {{128, 128, 128}, {128, 128, 128}, 1.0},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.01);
}

// Whether `moved` is `colour` mixed towards `target` by one share, each
// channel to its nearest whole value: the hue kept as well as whole values
// keep it.
bool OnTheWay(RgbColour moved, RgbColour colour, RgbColour target)
{
    double low = 0;
    double high = 1;
    const std::uint8_t RgbColour::*const channels[] = {&RgbColour::Red, &RgbColour::Green, &RgbColour::Blue};
    for (const auto channel : channels) {
        const double from = colour.*channel;
        const double to = target.*channel;
        const double got = moved.*channel;
        if (from == to) {
            if (got != from) return false;
            continue;
        }
        // The shares that round to `got`.
        double a = (got - 0.5 - from) / (to - from);
        double b = (got + 0.5 - from) / (to - from);
        if (a > b) std::swap(a, b);
        low = std::max(low, a);
        high = std::min(high, b);
    }
    return low <= high;
}

TEST(TextContrast, ColoursMoveOnlyAsFarAsTheyMust)
{
    struct Case {
        const char* name;
        RgbColour colour, background;
        double minimum;
    };
    // clang-format off
    const Case cases[] = {
        {"blue on dark grey becomes lighter", {0, 0, 255}, {50, 50, 50}, TextContrast},
        {"blue on dark blue-grey", {48, 140, 198}, {36, 36, 36}, TextContrast},
        {"red on white becomes darker", {255, 0, 0}, {255, 255, 255}, TextContrast},
        {"grey on grey", {145, 145, 144}, {53, 53, 53}, TextContrast},
        {"a picture's green on white", {30, 160, 30}, {239, 239, 239}, GraphicContrast},
        {"mid grey background", {120, 120, 120}, {119, 119, 119}, GraphicContrast},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbColour moved = WithContrast(c.colour, c.background, c.minimum);
        EXPECT_GE(ContrastRatio(moved, c.background), c.minimum);
        // Not much more than asked: the colour keeps its hue where it can.
        EXPECT_LT(ContrastRatio(moved, c.background), c.minimum + 0.35);
        EXPECT_TRUE(OnTheWay(moved, c.colour, {0, 0, 0}) || OnTheWay(moved, c.colour, {255, 255, 255}))
            << int(moved.Red) << "," << int(moved.Green) << "," << int(moved.Blue);
    }
    // Enough already: unchanged.
    EXPECT_EQ(WithContrast({0, 0, 0}, {255, 255, 255}, TextContrast), (RgbColour{0, 0, 0}));
    EXPECT_EQ(WithContrast({27, 106, 203}, {255, 255, 255}, TextContrast), (RgbColour{27, 106, 203}));
    // Even where the other end would have more: white on a mid grey that
    // black reads better on.
    EXPECT_EQ(WithContrast({255, 255, 255}, {0x77, 0x77, 0x77}, 4.4), (RgbColour{255, 255, 255}));
    // A ratio no colour reaches: the best there is.
    EXPECT_EQ(WithContrast({200, 200, 200}, {255, 255, 255}, 30.0), (RgbColour{0, 0, 0}));
}

}  // namespace
