#include "files/download_folder.h"

#include "files/regular_file.h"

#include <filesystem>
#include <system_error>

namespace quilvern {

namespace {

// user-dirs.dirs holds a few lines; a larger file is not one.
constexpr std::size_t MaxUserDirsBytes = std::size_t{64} * 1024;

bool IsFolder(const std::string& path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_directory(path, ignored);
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The text between double quotes as the shell reads it: a backslash
// escapes only $ ` " \ (before anything else it stays), and the text holds
// no expansion (an unescaped $ or `) other than a leading $HOME, which
// homeRelative tells. False when it is not such a value.
bool Unquoted(std::string_view quoted, std::string& value, bool& homeRelative)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    std::string_view inner = quoted.substr(1, quoted.size() - 2);
    homeRelative = inner.starts_with("$HOME") && (inner.size() == 5 || inner[5] == '/');
    if (homeRelative) inner.remove_prefix(5);
    value.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '\\' && i + 1 < inner.size() &&
            std::string_view("$`\"\\").find(inner[i + 1]) != std::string_view::npos) {
            value += inner[++i];
            continue;
        }
        // A lone backslash at the end would escape the closing quote.
        if (c == '"' || c == '$' || c == '`' || (c == '\\' && i + 1 == inner.size())) return false;
        value += c;
    }
    return true;
}

}  // namespace

std::string UserDirsValue(std::string_view text, std::string_view key, const std::string& home)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A NUL ends the text the shell sees: such a line says nothing.
        if (line.empty() || line.front() == '#' || line.find('\0') != std::string_view::npos) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != key) continue;
        std::string value;
        bool homeRelative = false;
        if (!Unquoted(Trimmed(line.substr(equals + 1)), value, homeRelative)) return {};
        if (homeRelative) return value.empty() || value == "/" || home.empty() ? std::string() : home + value;
        return value.starts_with('/') ? value : std::string();
    }
    return {};
}

std::string DownloadStartFolder(const std::string& home, const std::string& configHome)
{
    const std::string config = !configHome.empty() && configHome.front() == '/' ? configHome : home + "/.config";
    const std::string dirs =
        home.empty() && configHome.empty()
            ? std::string()
            : ReadRegularFile(config + "/user-dirs.dirs", MaxUserDirsBytes).value_or(std::string());
    for (const std::string& candidate :
         {UserDirsValue(dirs, "XDG_DOWNLOAD_DIR", home), home.empty() ? std::string() : home + "/Downloads",
          UserDirsValue(dirs, "XDG_DESKTOP_DIR", home), home.empty() ? std::string() : home + "/Desktop"})
        if (IsFolder(candidate)) return candidate;
    // The last resort is returned without a check, so it may be empty or name no existing folder.
    return home;
}

}  // namespace quilvern
