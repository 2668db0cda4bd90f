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

}  // namespace quilvern
