#pragma once
// The command-line options, matched on their first three characters (two for
// "-s") folded to lower case; the value is the rest with its case kept.
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

enum class OptionKind { SettingsFile, AppName, Version, PadFile, Remarks, Silent };

struct Option {
    OptionKind Kind;
    std::string Value;
};

// nullopt for a parameter that matches no option.
std::optional<Option> MatchOption(std::string_view parameter);

}  // namespace quilvern
