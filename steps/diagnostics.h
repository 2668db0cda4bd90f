#pragma once
// Diagnostic lines for authors and scripts, printed on stderr only when
// QUILVERN_DEBUG=1 is in the environment; normal runs stay quiet.
#include <string>
#include <string_view>

namespace quilvern {

// Whether QUILVERN_DEBUG is "1" (read once).
bool DiagnosticsEnabled();

// Prints "quilvern: " + line on stderr when diagnostics are on. The line is
// escaped, so that a value from a PAD file cannot drive the terminal.
void Diagnose(std::string_view line);

// Control characters (C0, DEL and the C1 range, raw or UTF-8 encoded),
// backslashes and bytes that are not valid UTF-8 become \xNN; everything
// else stays as it is.
std::string EscapeForTerminal(std::string_view text);

// A value quoted for a diagnostic line: in double quotes, cut after
// maxBytes (Diagnose escapes the whole line once).
std::string QuotedValue(std::string_view text, std::size_t maxBytes = 200);

}  // namespace quilvern
