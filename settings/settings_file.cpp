#include "settings/settings_file.h"

#include "files/regular_file.h"
#include "settings/ini_reader.h"
#include "text/integer_text.h"

#include <cstddef>
#include <string_view>

namespace quilvern {

namespace {

constexpr std::string_view SettingsSection = "Quilvern";

// A settings file holds a handful of short lines; anything larger is not
// one, and counts as unreadable.
constexpr std::size_t MaxSettingsFileSize = 1 << 20;

}  // namespace

void ReadSettingsFile(const std::string& path, Settings& settings)
{
    const std::string text = ReadRegularFile(path, MaxSettingsFileSize).value_or(std::string());
    auto read = [&text](std::string_view key) {
        return FindIniValue(text, SettingsSection, key).value_or(std::string());
    };
    settings.AppName = read("AppName");
    settings.Version = read("Version");
    settings.PadFile = read("PadFile");
    settings.Remarks = read("Remarks");
    settings.PublicKey = read("PublicKey");
    // Any valid integer but 0 is true; a word such as "yes" is not an integer.
    const auto silent = ReadIntegerText(read("Silent"));
    settings.Silent = silent.has_value() && *silent != 0;
}

}  // namespace quilvern
