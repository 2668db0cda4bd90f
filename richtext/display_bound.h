#pragma once
// A control shows only so much of a text: a few lines, each as wide as the
// control. Cutting a long value to that before it reaches the control keeps
// a 16 MiB value as cheap on screen as a short one; the value itself stays
// whole wherever it is kept.
#include <cstddef>
#include <string>
#include <string_view>

namespace quilvern {

struct DisplayBound {
    static constexpr std::size_t Unbounded = static_cast<std::size_t>(-1);
    std::size_t Lines = Unbounded;              // lines shown, from the first
    std::size_t CharactersPerLine = Unbounded;  // characters shown of each line
};

// DisplayUtf8(bytes), keeping the first bound.Lines lines ("\n" ends a line)
// and of each the first bound.CharactersPerLine characters. Characters are
// counted after the same UTF-8 or Windows-1252 reading of the whole value,
// so a cut never splits a UTF-8 sequence nor changes how the rest is read;
// control characters, combining marks and other characters of no width are
// kept but not counted, so a bound of one character per pixel of the
// control's width cannot show less than the control would.
std::string DisplayUtf8Within(std::string_view bytes, DisplayBound bound);

}  // namespace quilvern
