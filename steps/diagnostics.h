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

}  // namespace quilvern
