#include "settings/settings_intake.h"

#include "files/existing_file.h"
#include "files/own_executable.h"
#include "fileversion/file_version.h"
#include "settings/command_line.h"
#include "settings/settings_file.h"
#include "steps/run_record.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file a name refers to: relative to the current folder first, then in
// the wizard's own folder. An absolute name is not looked for under the
// wizard's folder; joined there it would name some other file.
std::optional<std::string> LocateFile(const std::string& name, const std::string& wizardFolder)
{
    if (NamesExistingFile(name)) return name;
    if (wizardFolder.empty() || name.empty() || name.front() == '/') return std::nullopt;
    const std::string besideWizard = wizardFolder + name;
    if (NamesExistingFile(besideWizard)) return besideWizard;
    return std::nullopt;
}

std::string FullPath(const std::string& name)
{
    std::error_code error;
    auto full = fs::absolute(name, error);
    return error ? name : full.string();
}

void SetAllOrigins(SettingsOrigins& origins, const std::string& origin)
{
    origins = SettingsOrigins{origin, origin, origin, origin, origin};
}

void Take(std::string& field, std::string& origin, const std::string& value, const char* from)
{
    field = value;
    origin = from;
}

void ApplyOption(const Option& option, const std::string& wizardFolder, SettingsOrigins& origins)
{
    switch (option.Kind) {
    case OptionKind::SettingsFile:
        Ini.IniFile = option.Value;
        if (auto found = LocateFile(Ini.IniFile, wizardFolder)) {
            const std::string path = FullPath(*found);
            ReadSettingsFile(path);
            SetAllOrigins(origins, "settings file " + path);
        }
        break;
    case OptionKind::AppName: Take(Ini.AppName, origins.AppName, option.Value, "option -a:"); break;
    case OptionKind::Version: Take(Ini.Version, origins.Version, option.Value, "option -v:"); break;
    case OptionKind::PadFile: Take(Ini.PadFile, origins.PadFile, option.Value, "option -p:"); break;
    case OptionKind::Remarks: Take(Ini.Remarks, origins.Remarks, option.Value, "option -r:"); break;
    case OptionKind::Silent:
        Ini.Silent = true;
        origins.Silent = "option -s";
        break;
    }
}

}  // namespace

std::string GetFileVersionText(const std::string& path)
{
    const FileVersionText version = FormatFileVersion(ReadFileVersionOfFile(path).value_or(FileVersion{}));
    if (!version.Display.empty()) Ini.VersionDisplay = version.Display;
    return version.Text;
}

std::string SettingsFileBeside(const std::string& ownExecutable)
{
    const auto nameStart = ownExecutable.rfind('/');
    const auto dot = ownExecutable.rfind('.');
    const bool hasExtension = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? ownExecutable.substr(0, dot) : ownExecutable) + ".ini";
}

bool GatherSettings(const SettingsSources& sources, SettingsOrigins* origins)
{
    const std::string wizardFolder = FolderOf(sources.OwnExecutable);
    SettingsOrigins seen;
    SetAllOrigins(seen, "not set");

    const std::string beside =
        sources.OwnExecutable.empty() ? std::string() : SettingsFileBeside(sources.OwnExecutable);
    if (NamesExistingFile(beside)) {
        ReadSettingsFile(beside);
        SetAllOrigins(seen, "settings file " + beside);
    } else if (sources.Parameters.empty()) {
        // Run without any settings, the wizard checks for updates of itself.
        Ini.AppName = "Quilvern";
        Ini.Version = sources.OwnExecutable;
        Ini.PadFile = sources.SelfPadUrl;
        Ini.Remarks.clear();
        SetAllOrigins(seen, "built-in self-check");
    }

    // In order, so a later option or named file overrides what came before.
    for (const auto& parameter : sources.Parameters) {
        if (auto option = MatchOption(parameter)) ApplyOption(*option, wizardFolder, seen);
    }

    if (auto executable = LocateFile(Ini.Version, wizardFolder)) {
        Ini.Version = GetFileVersionText(*executable);
        seen.Version += ", the file version of " + *executable;
    }
    if (origins) *origins = std::move(seen);

    return !Ini.AppName.empty() && !Ini.Version.empty() && !Ini.PadFile.empty();
}
