#pragma once
// The values the wizard reads from a PAD file, each with the element it
// comes from, in the order the wizard reads them (PadElements).
#include "pad/pad_fields.h"

#include <string_view>
#include <vector>

namespace quilvern {

struct NamedValue {
    const char* Element;
    const std::string_view* Value;  // into the fields given
};

// Application_Info_URL stands for the wizard's InfoUrl, which falls back on
// Company_WebSite_URL.
std::vector<NamedValue> ReadValues(const PadFieldValues& fields);

}  // namespace quilvern
