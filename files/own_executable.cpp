/*
 * Reads the kernel's /proc/self/exe link for the running program's path, and cuts paths after
 * their last slash: "/opt/app/tool" gives "/opt/app/".
 */
#include "files/own_executable.h"

#include <filesystem>
#include <system_error>

namespace quilvern {

std::string OwnExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return path.string();
}

std::string FolderOf(const std::string& path)
{
    const auto at = path.rfind('/');
    if (at == std::string::npos) return {};
    return path.substr(0, at + 1);
}

}  // namespace quilvern
