#include "files/temp_folder.h"

#include "files/process_environment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

std::string WithSeparator(std::string folder)
{
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// Only its owner (or root) can rename entries of a folder owned by root or
// the user; in one that others may write to, the sticky bit keeps them from
// renaming ours. This must hold for the parent and every folder above it,
// or someone could swap the parent itself. Links in the path are resolved
// first (/tmp may be one), and the resolved path is the one used.
bool IsTrustedFolder(const struct stat& info)
{
    if (!S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != 0 && info.st_uid != geteuid()) return false;
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersMayWrite || (info.st_mode & S_ISVTX) != 0;
}

// The resolved parent, "" when it or a folder above it is not trusted.
std::string TrustedParent(const std::string& parent)
{
    char resolved[PATH_MAX];
    if (!realpath(parent.c_str(), resolved)) return {};
    std::string path = resolved;
    for (std::string folder = path;;) {
        struct stat info {};
        if (lstat(folder.c_str(), &info) != 0 || !IsTrustedFolder(info)) return {};
        if (folder == "/") break;
        const auto slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return path;
}

// A fallback folder "quilvern-<uid>-XXXXXX" of ours made by an earlier run,
// "" when there is none: the first by name, so that every run takes the same.
std::string OwnFallbackFolder(const std::string& parent, const std::string& fixedName)
{
    DIR* listing = opendir(parent.c_str());
    if (!listing) return {};
    const std::string prefix = fixedName + "-";
    std::string chosen;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!chosen.empty() && name >= chosen) continue;
        if (IsPrivateFolder(WithSeparator(parent) + name)) chosen = name;
    }
    closedir(listing);
    return chosen.empty() ? std::string() : WithSeparator(parent) + chosen;
}

}  // namespace

std::string PrivateFolderUnder(const std::string& given)
{
    if (given.empty()) return {};
    const std::string parent = TrustedParent(given);
    if (parent.empty()) return {};
    const std::string fixedName = "quilvern-" + std::to_string(geteuid());
    const std::string folder = WithSeparator(parent) + fixedName;
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(folder)) return folder + "/";
    }
    // Someone else holds the usual name (or it is not private): a folder of
    // our own beside it, the one an earlier run made if there is one.
    if (std::string own = OwnFallbackFolder(parent, fixedName); !own.empty()) return own + "/";
    std::string fresh = folder + "-XXXXXX";
    if (!mkdtemp(fresh.data())) return {};
    return fresh + "/";
}

namespace {

// As the wizard was started: the toolkit's own TMPDIR and runtime folder
// are no places for the wizard's files.
std::string Environment(const char* name)
{
    return StartedValue(name).value_or("");
}

}  // namespace

std::vector<std::string> PrivateFolderParents()
{
    std::vector<std::string> parents;
    for (const std::string& parent : {Environment("TMPDIR"), std::string("/tmp"), Environment("XDG_RUNTIME_DIR")})
        if (!parent.empty()) parents.push_back(parent);
    std::string cache = Environment("XDG_CACHE_HOME");
    if (cache.empty() && !Environment("HOME").empty()) cache = WithSeparator(Environment("HOME")) + ".cache";
    if (!cache.empty()) parents.push_back(cache);
    return parents;
}

std::string FindPrivateFolder(const std::vector<std::string>& parents)
{
    for (const auto& parent : parents) {
        std::string folder = PrivateFolderUnder(parent);
        if (!folder.empty()) return folder;
    }
    return {};
}

std::string FindPrivateFolder()
{
    return FindPrivateFolder(PrivateFolderParents());
}

}  // namespace quilvern
