/*
 * Supplies the PrintTo overload that GoogleTest looks for when it prints a value, so a failed
 * comparison shows a readable name.
 */
#pragma once
// Exit codes by name and number in test failure messages.
#include "steps/exit_code.h"

#include <ostream>

namespace quilvern {

// The number follows in brackets in every case; a value that matches no label prints the number
// alone.
inline void PrintTo(ExitCode code, std::ostream* out)
{
    switch (code) {
    case ExitCode::Done: *out << "Done"; break;
    case ExitCode::UpdateAvailable: *out << "UpdateAvailable"; break;
    case ExitCode::NoDisplay: *out << "NoDisplay"; break;
    case ExitCode::NoTempFolder: *out << "NoTempFolder"; break;
    case ExitCode::ErrorNotShown: *out << "ErrorNotShown"; break;
    case ExitCode::NoInternet: *out << "NoInternet"; break;
    case ExitCode::PadNotAvailable: *out << "PadNotAvailable"; break;
    case ExitCode::PadIncomplete: *out << "PadIncomplete"; break;
    }
    *out << " (" << static_cast<int>(code) << ")";
}

}  // namespace quilvern
