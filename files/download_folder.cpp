/*
 * Chooses the folder in which saving a download should start. DownloadStartFolder reads the user's
 * user-dirs.dirs file, has UserDirsValue pick single entries out of its text, and returns the
 * first candidate that is an existing folder. A missing file or an unusable entry gives an empty
 * string, which IsFolder rejects, so the search simply moves on.
 */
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

// The double-quoted value with its escapes read; false when it is not one.
bool Unquoted(std::string_view quoted, std::string& value)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    value.clear();
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        // The bound keeps a backslash from consuming the closing quote: "a\"b" in the file gives
        // a"b, while in "a\" the backslash has only the closing quote after it and stays as a
        // plain character.
        if (c == '\\' && i + 2 < quoted.size())
            c = quoted[++i];
        else if (c == '"')
            return false;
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
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        // The first line with the key decides: if its value is unusable, later lines with the same
        // key are not looked at.
        if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != key) continue;
        std::string value;
        if (!Unquoted(Trimmed(line.substr(equals + 1)), value)) return {};
        // An entry naming the home folder itself counts as not set, so that the next candidate
        // gets its turn.
        if (value == "$HOME" || value == "$HOME/") return {};
        // Dropping the 5 characters of $HOME keeps the slash: "$HOME/Load" with home /home/u gives
        // /home/u/Load.
        if (value.starts_with("$HOME/")) return home.empty() ? std::string() : home + value.substr(5);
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
