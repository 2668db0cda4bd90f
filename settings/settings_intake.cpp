#include "settings/settings_intake.h"

#include "files/existing_file.h"
#include "files/own_executable.h"
#include "fileversion/file_version.h"
#include "settings/command_line.h"
#include "settings/settings_file.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace quilvern {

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

// The error_code overload reports a failure instead of throwing it; the name as given is then
// used.
std::string FullPath(const std::string& name)
{
    std::error_code error;
    auto full = fs::absolute(name, error);
    return error ? name : full.string();
}

void SetAllOrigins(SettingsOrigins& origins, const std::string& origin)
{
    origins.AppName = origins.Version = origins.PadFile = origins.Remarks = origins.Silent = origins.PublicKey =
        origins.LegacySignatures = origins.MaxSignatureAge = origin;
}

// An unreadable file empties every setting, as a file without the keys
// does, but the diagnostics say why.
void ReadFileInto(const std::string& path, Settings& settings, SettingsOrigins& origins)
{
    const std::string problem = ReadSettingsFile(path, settings);
    // One origin fits all six settings, because reading a file sets all six, even those whose key
    // it lacks. Origins noted for earlier options are replaced along with their values.
    SetAllOrigins(origins, "settings file " + path + (problem.empty() ? "" : ", unreadable"));
    if (!problem.empty()) origins.Unreadable.emplace_back(path, problem);
}

// Whoever starts the wizard may name any file with "-f:": what the author
// set beside the wizard (or the build) stays. A named file may add a key or
// a maximum age where none is, which only makes the check stricter.
void ReadNamedFileInto(const std::string& path, Settings& settings, SettingsOrigins& origins)
{
    const Settings before = settings;
    const SettingsOrigins originsBefore = origins;
    ReadFileInto(path, settings, origins);
    if (!before.PublicKey.empty()) {
        settings.PublicKey = before.PublicKey;
        origins.PublicKey = originsBefore.PublicKey;
    }
    if (before.MaxSignatureAgeDays != 0) {
        settings.MaxSignatureAgeDays = before.MaxSignatureAgeDays;
        origins.MaxSignatureAge = originsBefore.MaxSignatureAge;
    }
    settings.LegacySignatures = before.LegacySignatures;
    origins.LegacySignatures = originsBefore.LegacySignatures;
}

void Take(std::string& field, std::string& origin, const std::string& value, const char* from)
{
    field = value;
    origin = from;
}

void ApplyOption(const Option& option, const std::string& wizardFolder, Settings& settings, SettingsOrigins& origins)
{
    switch (option.Kind) {
    case OptionKind::SettingsFile:
        settings.IniFile = option.Value;
        if (auto found = LocateFile(settings.IniFile, wizardFolder)) {
            ReadNamedFileInto(FullPath(*found), settings, origins);
        }
        break;
    case OptionKind::AppName: Take(settings.AppName, origins.AppName, option.Value, "option -a:"); break;
    case OptionKind::Version: Take(settings.Version, origins.Version, option.Value, "option -v:"); break;
    case OptionKind::PadFile: Take(settings.PadFile, origins.PadFile, option.Value, "option -p:"); break;
    case OptionKind::Remarks: Take(settings.Remarks, origins.Remarks, option.Value, "option -r:"); break;
    case OptionKind::Silent:
        settings.Silent = true;
        origins.Silent = "option -s";
        break;
    }
}

}  // namespace

void TakeVersionOfFile(const std::string& path, Settings& settings)
{
    const FileVersionText version = FormatFileVersion(ReadFileVersionOfFile(path).value_or(FileVersion{}));
    if (!version.Display.empty()) settings.VersionDisplay = version.Display;
    settings.Version = version.Text;
}

std::string SettingsFileBeside(const std::string& ownExecutable)
{
    const auto nameStart = ownExecutable.rfind('/');
    const auto dot = ownExecutable.rfind('.');
    // A dot counts only after the last slash, so that one in a folder name is not taken for an
    // extension: "/opt/my.app/wizard" has its dot at 7 and its last slash at 11 and gives
    // "/opt/my.app/wizard.ini", while "/opt/wizard.bin" gives "/opt/wizard.ini".
    const bool hasExtension = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? ownExecutable.substr(0, dot) : ownExecutable) + ".ini";
}

bool GatherSettings(const SettingsSources& sources, Settings& settings, SettingsOrigins* origins)
{
    const std::string wizardFolder = FolderOf(sources.OwnExecutable);
    SettingsOrigins seen;
    SetAllOrigins(seen, "not set");

    const std::string beside =
        sources.OwnExecutable.empty() ? std::string() : SettingsFileBeside(sources.OwnExecutable);
    if (NamesExistingFile(beside)) {
        ReadFileInto(beside, settings, seen);
    } else if (sources.Parameters.empty()) {
        // Run without any settings, the wizard checks for updates of itself.
        settings.AppName = "Quilvern";
        settings.Version = sources.OwnExecutable;
        settings.PadFile = sources.SelfPadUrl;
        settings.Remarks.clear();
        settings.PublicKey = sources.SelfPublicKey;
        SetAllOrigins(seen, "built-in self-check");
    }

    // In order, so a later option or named file overrides what came before.
    for (const auto& parameter : sources.Parameters) {
        if (auto option = MatchOption(parameter)) ApplyOption(*option, wizardFolder, settings, seen);
    }

    if (auto executable = LocateFile(settings.Version, wizardFolder)) {
        TakeVersionOfFile(*executable, settings);
        seen.Version += ", the file version of " + *executable;
    }
    if (origins) *origins = std::move(seen);

    return !settings.AppName.empty() && !settings.Version.empty() && !settings.PadFile.empty();
}

}  // namespace quilvern
