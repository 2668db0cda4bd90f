#pragma once
#include "settings/settings.h"

#include <string>

namespace quilvern {

// Reads AppName, Version, PadFile, Remarks, Silent and PublicKey from the
// section "Quilvern" of the settings file at path into settings. Always
// sets all six: a missing key (or an unreadable file) empties its field or
// clears Silent.
void ReadSettingsFile(const std::string& path, Settings& settings);

}  // namespace quilvern
