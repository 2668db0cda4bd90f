/*
 * Measures how well two colours can be told apart and, where that is too little, mixes the text
 * colour towards black or white. The search tries shares of the mix and tests each colour after
 * rounding to whole channels, as it would be returned.
 */
#include "richtext/text_contrast.h"

#include <cmath>

namespace quilvern {

namespace {

// Undoes the sRGB curve: channel 10 is about 0.039, on the straight part, and gives about 0.003.
double Linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A share from 0 to 1 keeps the result within a byte: 200 towards 0 by 0.25 gives 150.
std::uint8_t Mix(std::uint8_t from, std::uint8_t to, double share)
{
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

RgbColour MixColours(RgbColour from, RgbColour to, double share)
{
    return {Mix(from.Red, to.Red, share), Mix(from.Green, to.Green, share), Mix(from.Blue, to.Blue, share)};
}

}  // namespace

double RelativeLuminance(RgbColour colour)
{
    return 0.2126 * Linear(colour.Red) + 0.7152 * Linear(colour.Green) + 0.0722 * Linear(colour.Blue);
}

double ContrastRatio(RgbColour first, RgbColour second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

RgbColour WithContrast(RgbColour colour, RgbColour background, double minimum)
{
    if (ContrastRatio(colour, background) >= minimum) return colour;
    const RgbColour black{0, 0, 0};
    const RgbColour white{255, 255, 255};
    // Against grey 128 black reaches about 5.3 and white about 3.9, so black is chosen.
    const RgbColour target = ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    if (ContrastRatio(target, background) < minimum) return target;
    // Contrast grows with the share of the target: the least share that
    // reaches the minimum, found by halving.
    double low = 0;
    // `high` holds a share that meets the minimum, at first the target itself; `low` holds one
    // that does not.
    double high = 1;
    for (int i = 0; i < 24; ++i) {
        const double middle = (low + high) / 2;
        if (ContrastRatio(MixColours(colour, target, middle), background) >= minimum)
            high = middle;
        else
            low = middle;
    }
    // Rounding to whole channel values may land just below: step on.
    for (double share = high; share < 1; share += 1.0 / 256) {
        const RgbColour mixed = MixColours(colour, target, share);
        if (ContrastRatio(mixed, background) >= minimum) return mixed;
    }
    // Already tested against the minimum before the search.
    return target;
}

}  // namespace quilvern
