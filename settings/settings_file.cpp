/*
 * Fills the settings from one INI file: the whole file is read, each key is looked up in its text,
 * and a failed read comes back as a reason in words.
 */
#include "settings/settings_file.h"

#include "files/regular_file.h"
#include "settings/ini_reader.h"
#include "text/integer_text.h"

#include <string>
#include <string_view>

namespace quilvern {

namespace {

constexpr std::string_view SettingsSection = "Quilvern";

std::string WhyUnread(const FileRead& read)
{
    // The shift turns bytes into MiB, so 16 << 20 is shown as 16.
    if (read.Error == FileReadError::TooLarge)
        return "larger than " + std::to_string(MaxSettingsFileBytes >> 20) + " MiB";
    return WhyNotRead(read);
}

}  // namespace

std::string ReadSettingsFile(const std::string& path, Settings& settings)
{
    FileRead file = ReadWholeRegularFile(path, MaxSettingsFileBytes);
    std::string problem = WhyUnread(file);
    // After a failed read the lookups run on empty text, so values from an earlier file are
    // overwritten, not kept.
    const std::string text = problem.empty() ? std::move(file.Text) : std::string();
    // A missing key and an empty value both give "" here.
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
    const auto legacy = ReadIntegerText(read("LegacySignatures"));
    settings.LegacySignatures = legacy.has_value() && *legacy != 0;
    const auto age = ReadIntegerText(read("MaxSignatureAge"));
    // "30" gives 30; "-5" gives 0, the same as no key.
    settings.MaxSignatureAgeDays = age.has_value() && *age > 0 ? static_cast<long>(*age) : 0;
    return problem;
}

}  // namespace quilvern
