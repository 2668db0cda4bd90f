#pragma once
// Checks of the values the wizard takes from a PAD file: what it will
// refuse, not open, not show, or show other than the author meant.
#include "pad/pad_fields.h"
#include "padcheck/warning.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace quilvern {

// Where each element's first recognised opening tag stands (for the line of
// a warning); WarningSink::NoOffset when the file has none.
using ElementOffset = std::function<std::size_t(std::string_view element)>;

// infoElement: the element InfoUrl came from (Application_Info_URL, or
// Company_WebSite_URL as its fallback).
void CheckValues(const PadFieldValues& fields, std::string_view infoElement, const ElementOffset& offsetOf,
                 WarningSink& sink);

}  // namespace quilvern
