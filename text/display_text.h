#pragma once
// Texts stay bytes everywhere; only on their way into a control are they
// turned into UTF-8 for display: valid UTF-8 as it is, anything else read as
// Windows-1252 (what the texts' authors on Windows saw).
#include <string>
#include <string_view>

namespace quilvern {

bool IsValidUtf8(std::string_view bytes);
std::string DisplayUtf8(std::string_view bytes);
// The bytes read as Windows-1252, whatever they are.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace quilvern
