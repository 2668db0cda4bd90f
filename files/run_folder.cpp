#include "files/run_folder.h"

#include "files/temp_folder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

constexpr char Prefix[] = "run-";
constexpr std::size_t PrefixLength = sizeof Prefix - 1;
constexpr std::size_t NameLength = PrefixLength + 6;  // mkdtemp's six characters

bool IsRunFolderName(const char* name)
{
    if (std::strlen(name) != NameLength || std::strncmp(name, Prefix, PrefixLength) != 0) return false;
    for (const char* c = name + PrefixLength; *c; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes everything inside the open folder. Async-signal-safe (no
// allocation, no stdio), so that the signal handler can use it too; entries
// are opened relative to the folder with O_NOFOLLOW, so a link is removed,
// never followed.
void RemoveContents(int folder, int depth)
{
    alignas(8) char buffer[4096];
    // Removing entries while reading a folder may skip some: read again from
    // the start until a pass finds nothing left (bounded, in case an entry
    // cannot be removed).
    for (int pass = 0; pass < 16; ++pass) {
        bool found = false;
        if (lseek(folder, 0, SEEK_SET) != 0) return;
        for (;;) {
            const ssize_t got = getdents64(folder, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (IsDotOrDotDot(entry->d_name)) continue;
                found = true;
                if (unlinkat(folder, entry->d_name, 0) == 0 || errno != EISDIR || depth > 8) continue;
                const int inner = openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner < 0) continue;
                RemoveContents(inner, depth + 1);
                close(inner);
                unlinkat(folder, entry->d_name, AT_REMOVEDIR);
            }
        }
        if (!found) return;
    }
}

// Removes the folder `name` inside the open folder `parent` with everything
// in it. Async-signal-safe.
void RemoveFolderAt(int parent, const char* name)
{
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    RemoveContents(folder, 0);
    close(folder);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// "dir/" and "run-XXXXXX" of a run folder path ending in "/".
std::string ParentOf(const std::string& runFolder)
{
    const auto slash = runFolder.rfind('/', runFolder.size() - 2);
    return runFolder.substr(0, slash + 1);
}
std::string NameOf(const std::string& runFolder)
{
    const auto slash = runFolder.rfind('/', runFolder.size() - 2);
    return runFolder.substr(slash + 1, runFolder.size() - slash - 2);
}

void RemoveRunFolder(const std::string& runFolder)
{
    const int parent = open(ParentOf(runFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    RemoveFolderAt(parent, NameOf(runFolder).c_str());
    close(parent);
}

}  // namespace

RunFolder::RunFolder(const std::string& privateFolder)
{
    if (privateFolder.empty()) return;
    RemoveStaleRunFolders(privateFolder, StaleRunFolderAge);
    std::string pattern = privateFolder + Prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    lock_ = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ >= 0) flock(lock_, LOCK_SH);
    path_ = pattern + "/";
}

RunFolder::~RunFolder()
{
    if (!path_.empty()) RemoveRunFolder(path_);
    if (lock_ >= 0) close(lock_);
}

void RemoveStaleRunFolders(const std::string& privateFolder, std::chrono::seconds maxAge)
{
    const int parent = open(privateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    DIR* listing = fdopendir(dup(parent));
    if (!listing) {
        close(parent);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        if (!IsRunFolderName(entry->d_name)) continue;
        struct stat info {};
        if (fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) continue;
        if (now - info.st_mtime <= maxAge.count()) continue;
        const int folder = openat(parent, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        // A live run holds its folder locked, however long its window stays open.
        if (flock(folder, LOCK_EX | LOCK_NB) == 0) {
            RemoveContents(folder, 0);
            unlinkat(parent, entry->d_name, AT_REMOVEDIR);
        }
        close(folder);
    }
    closedir(listing);
    close(parent);
}

namespace {

// The process's run folder, for the signal handler: a fixed buffer, read only
// while `armed` is set.
char signalPath[4096];
volatile std::sig_atomic_t armed = 0;

void RemoveOnSignal(int signal)
{
    if (armed) {
        armed = 0;
        const char* slash = std::strrchr(signalPath, '/');  // the path is held without its final "/"
        if (slash) {
            char parent[sizeof signalPath];
            const auto length = static_cast<std::size_t>(slash - signalPath) + 1;
            std::memcpy(parent, signalPath, length);
            parent[length] = '\0';
            const int folder = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                RemoveFolderAt(folder, slash + 1);
                close(folder);
            }
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallSignalHandlers()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;  // keep nohup's SIG_IGN
        struct sigaction action {};
        action.sa_handler = RemoveOnSignal;
        sigemptyset(&action.sa_mask);
        for (int other : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

// A static owner: its destructor runs after main returns and on std::exit.
std::unique_ptr<RunFolder>& ProcessRunFolder()
{
    static std::unique_ptr<RunFolder> folder;
    return folder;
}

}  // namespace

std::string StartRunFolder()
{
    static const bool installed = (InstallSignalHandlers(), true);
    (void)installed;
    armed = 0;
    auto& owner = ProcessRunFolder();
    owner.reset();
    const std::string privateFolder = GetTempFolder();
    if (privateFolder.empty()) return {};
    owner = std::make_unique<RunFolder>(privateFolder);
    const std::string& path = owner->Path();
    if (path.empty() || path.size() >= sizeof signalPath) return path;
    std::memcpy(signalPath, path.data(), path.size() - 1);
    signalPath[path.size() - 1] = '\0';
    armed = 1;
    return path;
}

}  // namespace quilvern
