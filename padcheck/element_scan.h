#pragma once
// What a PAD text holds for one element that the wizard reads by tag search,
// beyond the value the wizard takes: forms of the tag it does not see, a
// missing closing tag, an empty or padded value, later elements of the same
// name with another value.
#include "padcheck/warning.h"

#include <string_view>

namespace quilvern {

// Adds the findings for element `name` to sink. Gives the offset of the
// first opening tag the wizard recognises (WarningSink::NoOffset when there
// is none), where value warnings about the element point. Time in
// proportion to the text, however many elements of the name it holds.
std::size_t ScanElement(std::string_view text, std::string_view name, WarningSink& sink);

}  // namespace quilvern
