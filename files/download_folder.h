#pragma once
// Where downloads belong on this desktop: the user's download folder as the
// desktop records it in user-dirs.dirs, with the usual fallbacks. Read only;
// nothing is written.
#include <string>
#include <string_view>

namespace quilvern {

// The value of `key` (such as "XDG_DOWNLOAD_DIR") in the text of a
// user-dirs.dirs file: KEY="$HOME/path" or KEY="/absolute/path", read as the
// shell reads it (\" \\ \$ \` escaped, so "\$HOME/x" is no home folder;
// any other expansion refused); "" when the key is missing, the value is
// neither form, or it is $HOME itself (which marks the folder as unused).
// Lines holding a NUL are skipped.
std::string UserDirsValue(std::string_view text, std::string_view key, const std::string& home);

// The folder the folder dialog starts in: XDG_DOWNLOAD_DIR from
// `configHome`/user-dirs.dirs when that is a folder, else `home`/Downloads,
// else XDG_DESKTOP_DIR or `home`/Desktop, else `home`. `configHome` empty
// means `home`/.config.
std::string DownloadStartFolder(const std::string& home, const std::string& configHome);

}  // namespace quilvern
