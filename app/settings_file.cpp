#include "settings_file.h"

#include "ini_reader.h"
#include "integer_text.h"
#include "run_record.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view SettingsSection = "Quilvern";

// A settings file holds a handful of short lines; anything larger is not
// one, and reading it whole could exhaust memory (a sparse file claims any
// size at no cost), so it counts as unreadable.
constexpr std::size_t MaxSettingsFileSize = 1 << 20;

// The whole text of a regular file of at most MaxSettingsFileSize bytes, or
// nullopt. Opened without blocking and refused unless regular, so that a
// FIFO or a device such as /dev/zero named as a settings file can neither
// hang the wizard nor fill its memory.
std::optional<std::string> ReadRegularFile(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= MaxSettingsFileSize) {
        text.emplace();
        text->reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t count = read(descriptor, buffer, sizeof buffer);
            if (count > 0) {
                // The file may have grown since fstat.
                if (text->size() + static_cast<std::size_t>(count) > MaxSettingsFileSize) {
                    text.reset();
                    break;
                }
                text->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                text.reset();
                break;
            }
        }
    }
    close(descriptor);
    return text;
}

}  // namespace

void ReadSettingsFile(const std::string& path)
{
    const std::string text = ReadRegularFile(path).value_or(std::string());
    auto read = [&text](std::string_view key) {
        return FindIniValue(text, SettingsSection, key).value_or(std::string());
    };
    Ini.AppName = read("AppName");
    Ini.Version = read("Version");
    Ini.PadFile = read("PadFile");
    Ini.Remarks = read("Remarks");
    // Any valid integer but 0 is true; a word such as "yes" is not an integer.
    const auto silent = ReadIntegerText(read("Silent"));
    Ini.Silent = silent.has_value() && *silent != 0;
}
