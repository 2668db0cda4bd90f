#pragma once
// The two forms of a report: lines for a person, one JSON object for a
// release pipeline. Both hold the same content.
#include "padcheck/pad_report.h"
#include "padcheck/read_values.h"

#include <string>

namespace quilvern {

std::string FormatText(const PadReport& report);
std::string FormatJson(const PadReport& report);

// The verdict line's words, shared by both forms.
inline constexpr const char* NewerVerdict = "newer: the wizard offers the update";
inline constexpr const char* NotNewerVerdict = "not newer: up to date";

}  // namespace quilvern
