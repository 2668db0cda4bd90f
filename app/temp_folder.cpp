#include "temp_folder.h"

#include "own_executable.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithSeparator(std::string folder)
{
    if (folder.empty()) return "./";  // a bare program name: the current folder
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// "" when no private folder can be made under base.
std::string PrivateSubfolder(const std::string& base)
{
    if (base.empty()) return {};
    const std::string folder = WithSeparator(base) + "quilvern-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(folder)) return folder + "/";
    }
    // Someone else holds the usual name (or it is not private): a fresh
    // folder of our own, rather than falling back to the wizard's folder,
    // where a name from a PAD file could replace a file beside the wizard.
    std::string fresh = folder + "-XXXXXX";
    if (!mkdtemp(fresh.data())) return {};
    return fresh + "/";
}

}  // namespace

std::string GetTempFolder(const std::string& systemTemp, const std::string& ownExecutable)
{
    std::string folder = PrivateSubfolder(systemTemp);
    if (folder.empty()) folder = FolderOf(ownExecutable);
    return WithSeparator(folder);
}

std::string GetTempFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    return GetTempFolder(base, OwnExecutablePath());
}
