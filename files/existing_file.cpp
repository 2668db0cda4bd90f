/*
 * Looks a name up through links, so a link to a folder is refused like the folder itself, while a
 * device or pipe counts.
 */
#include "files/existing_file.h"

#include <filesystem>
#include <system_error>

namespace quilvern {

bool NamesExistingFile(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    std::error_code error;
    const auto status = std::filesystem::status(name, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace quilvern
