#pragma once
// What `quilvern --help` and `quilvern --version` print.
#include <string>
#include <vector>

namespace quilvern {

enum class StartRequest { RunWizard, ShowUsage, ShowVersion };

// A parameter that is exactly "--help" or "--version" (the first of them
// wins); anything else runs the wizard, whose own option rules then apply.
StartRequest StartRequestOf(const std::vector<std::string>& parameters);

// The options, the settings file and the exit codes.
std::string UsageText();

// "quilvern <four-number version>".
std::string VersionText();

}  // namespace quilvern
