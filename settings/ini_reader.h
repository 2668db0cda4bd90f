#pragma once
// A reader of INI-format settings files with the semantics of the Windows
// profile reader: section and key names compared without regard to letter
// case, white space around names and values trimmed, the first of duplicate
// keys wins, one pair of matching surrounding quotes removed from a value,
// lines starting with ";" are comments, lines of any length, CR LF and a
// missing final newline accepted, a UTF-8 byte-order mark skipped. Values are
// bytes, cut to 2047.
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

inline constexpr std::size_t MaxSettingLength = 2047;

// The value of key in section of the INI text; nullopt when it is missing.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace quilvern
