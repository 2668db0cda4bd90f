#pragma once
#include "settings/settings.h"

#include <cstddef>
#include <string>

namespace quilvern {

// A settings file is read whole up to this size, like a PAD file; a larger
// one is unreadable, never taken for an empty one.
inline constexpr std::size_t MaxSettingsFileBytes = std::size_t{16} << 20;

// Reads AppName, Version, PadFile, Remarks, Silent, PublicKey,
// LegacySignatures and MaxSignatureAge from the section "Quilvern" of the
// settings file at path into settings. Always sets all of them: a missing
// key (or an unreadable file) empties its field, clears Silent and
// LegacySignatures, and makes MaxSignatureAge 0 (as does a value that is no
// positive number of days). Returns "" when the file was read, else why it could not be
// ("larger than 16 MiB", "not a regular file", the system's reason).
std::string ReadSettingsFile(const std::string& path, Settings& settings);

}  // namespace quilvern
