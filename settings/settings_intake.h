#pragma once
// Gathering the settings of step 0: the settings file beside the wizard, the
// built-in defaults (self-check), the command-line options in order, and the
// resolution of an executable path in Version into its file version.
#include "settings/settings.h"

#include <string>
#include <utility>
#include <vector>

namespace quilvern {

struct SettingsSources {
    std::string OwnExecutable;            // the wizard's full path
    std::vector<std::string> Parameters;  // argv without the program name
    std::string SelfPadUrl;               // the wizard's own PAD file
    std::string SelfPublicKey{};          // the key that signs the wizard's own releases
};

// The settings file beside the program: its path with the last extension
// replaced by ".ini" (appended when there is none).
std::string SettingsFileBeside(const std::string& ownExecutable);

// settings.Version becomes the file version of the executable at path as
// text ("0.0.0" for a file without version information); when the version
// has a build number, settings.VersionDisplay becomes
// "major.minor.release (build N)".
void TakeVersionOfFile(const std::string& path, Settings& settings);

// Where each setting in force came from, for the diagnostic lines.
struct SettingsOrigins {
    std::string AppName, Version, PadFile, Remarks, Silent, PublicKey, LegacySignatures, MaxSignatureAge;
    // Settings files that were due but could not be read: path and why.
    std::vector<std::pair<std::string, std::string>> Unreadable;
};

// Fills every field of settings. The author's trust settings (PublicKey,
// MaxSignatureAge) are never cleared or replaced by a file named with
// "-f:": such a file sets one only where none is set yet; LegacySignatures,
// which loosens the check, comes only from the file beside the wizard. Relative names count from the current
// folder, then from the wizard's folder. Returns whether AppName, Version
// and PadFile are all non-empty.
bool GatherSettings(const SettingsSources& sources, Settings& settings, SettingsOrigins* origins = nullptr);

}  // namespace quilvern
