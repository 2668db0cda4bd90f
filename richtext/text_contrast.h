#pragma once
// Contrast between a text's colour and its background, as the web's
// accessibility guidelines measure it (relative luminance of sRGB colours,
// ratio 1 to 21), and a colour moved towards black or white until it reads.
// Texts need 4.5:1, pictures and focus rings 3:1.
#include <cstdint>

namespace quilvern {

struct RgbColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

inline constexpr double TextContrast = 4.5;
inline constexpr double GraphicContrast = 3.0;

// 0 for black to 1 for white.
double RelativeLuminance(RgbColour colour);
// (lighter + 0.05) / (darker + 0.05), whichever colour is given first.
double ContrastRatio(RgbColour first, RgbColour second);

// `colour` itself when it has at least `minimum` contrast against
// `background`; else the colour nearest to it (mixed towards black or white,
// whichever is farther from the background) that has. Where even black or
// white falls short, the one with more contrast.
RgbColour WithContrast(RgbColour colour, RgbColour background, double minimum);

}  // namespace quilvern
