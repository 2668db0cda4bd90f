#include "settings/command_line.h"

#include "text/text_routines.h"

#include <algorithm>
#include <array>

namespace quilvern {

namespace {

struct OptionName {
    std::string_view Prefix;
    OptionKind Kind;
};

constexpr std::array<OptionName, 5> ValueOptions{{
    {"-f:", OptionKind::SettingsFile},
    {"-a:", OptionKind::AppName},
    {"-v:", OptionKind::Version},
    {"-p:", OptionKind::PadFile},
    {"-r:", OptionKind::Remarks},
}};

constexpr std::size_t PrefixLength = 3;

}  // namespace

std::optional<Option> MatchOption(std::string_view parameter)
{
    const std::string head = LowerCaseAscii(parameter.substr(0, PrefixLength));
    // The value always starts after the third character, also for "-s",
    // whose value nobody reads.
    auto option = [parameter](OptionKind kind) {
        return Option{kind, std::string(parameter.substr(std::min(parameter.size(), PrefixLength)))};
    };
    for (const auto& name : ValueOptions) {
        if (head == name.Prefix) return option(name.Kind);
    }
    // "-s" is matched on two characters only, so -silent and -sneaky count.
    if (head.starts_with("-s")) return option(OptionKind::Silent);
    return std::nullopt;
}

}  // namespace quilvern
