#pragma once
// Outside text (a PAD value, a file name) written to a terminal: escaped, so
// that it cannot drive the terminal.
#include <string>
#include <string_view>

namespace quilvern {

// Control characters (C0, DEL and the C1 range, raw or UTF-8 encoded),
// backslashes and bytes that are not valid UTF-8 become \xNN; everything
// else stays as it is.
std::string EscapeForTerminal(std::string_view text);

// The same for a report of many lines whose values are quoted with escapes
// of their own (\r, \x1B): line breaks and backslashes stay; any control
// character or invalid byte left from outside text becomes \xNN.
std::string EscapeReportForTerminal(std::string_view text);

}  // namespace quilvern
