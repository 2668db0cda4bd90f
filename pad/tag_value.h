#pragma once
#include <string>
#include <string_view>

// The value between the first openTag and the closeTag that follows it,
// trimmed of codes 0 to 32; tags are found without regard to the case of A
// to Z. Empty when either tag is missing.
std::string ExtractTagValue(std::string_view text, std::string_view openTag, std::string_view closeTag);
