#pragma once
#include <cstddef>
#include <string_view>

namespace quilvern {

// The value between the first openTag and the closeTag that follows it,
// trimmed of codes 0 to 32; tags are found without regard to the case of A
// to Z. Empty when either tag is missing. A view into text, not a copy.
std::string_view ExtractTagValue(std::string_view text, std::string_view openTag, std::string_view closeTag);

// The value that starts at afterOpenTag (the text just past an opening tag)
// and ends at the first closeTag, trimmed like ExtractTagValue's; empty when
// the element never closes.
std::string_view ValueUntil(std::string_view afterOpenTag, std::string_view closeTag);

// Whether text holds tag at `at`, A to Z matching a to z.
bool TagAt(std::string_view text, std::size_t at, std::string_view tag);

// Position of the first occurrence of tag in text, A to Z matching a to z,
// the same result as searching a lower-cased copy for a lower-cased tag
// without copying the text; npos when absent. An empty tag counts as absent,
// so a degenerate tag never yields a value.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view tag);

}  // namespace quilvern
