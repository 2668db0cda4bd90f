/*
 * Prints diagnostic lines behind one switch, read from the environment at the first call and kept
 * until the process ends.
 */
#include "steps/diagnostics.h"

#include "text/terminal_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quilvern {

bool DiagnosticsEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("QUILVERN_DEBUG");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void Diagnose(std::string_view line)
{
    if (!DiagnosticsEnabled()) return;
    // Escaping covers the line alone, so the newline added here still ends it.
    const std::string shown = "quilvern: " + EscapeForTerminal(line) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

}  // namespace quilvern
