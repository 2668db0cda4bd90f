/*
 * Gives the process one working folder at a time and clears away those that ended runs left
 * behind. A start installs the signal handling, drops the folder in use, then walks the candidate
 * parents until a folder can be made under one of them. The folder's owner sits in a
 * function-local static beside the index of its parent, which is how a later call knows where to
 * go on. A lock on the open folder tells a sweep by another process that the folder is still in
 * use.
 */
#include "files/run_folder.h"

#include "files/signal_cleanup.h"
#include "files/temp_folder.h"
#include "files/tree_removal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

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
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The length is compared first, so the loop checks exactly six characters: "run-a1B2c3" passes,
// "run-a1B2c" is too short and "run-a1B2c_" fails on its last character.
bool IsRunFolderName(const char* name)
{
    if (std::strlen(name) != NameLength || std::strncmp(name, Prefix, PrefixLength) != 0) return false;
    for (const char* c = name + PrefixLength; *c; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!ok) return false;
    }
    return true;
}

void RemoveStaleRunFoldersIn(int parent, std::chrono::seconds maxAge)
{
    FolderPlace parentPlace;
    if (!PlaceOfFolder(parent, parentPlace)) return;
    // closedir closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // parent stays open for the calls below and for the caller.
    const int listed = dup(parent);
    DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
    if (!listing) {
        if (listed >= 0) close(listed);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        if (!IsRunFolderName(entry->d_name)) continue;
        struct stat info {};
        if (fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) continue;
        // With a maxAge of 86400 seconds, a folder changed 86400 seconds ago stays and one changed
        // 86401 ago goes on. A time in the future gives a negative age and stays too.
        if (now - info.st_mtime <= maxAge.count()) continue;
        // The entry may have been exchanged since fstatat looked at it; these flags refuse a link
        // or anything else that is not a folder.
        const int folder = openat(parent, entry->d_name, FolderFlags | O_NONBLOCK);
        if (folder < 0) continue;
        // A live run holds its folder locked, however long its window stays
        // open; a folder mounted over is someone else's.
        FolderPlace place;
        if (PlaceOfFolder(folder, place) && place.Device == parentPlace.Device && !place.MountRoot &&
            flock(folder, LOCK_EX | LOCK_NB) == 0) {
            RemoveFolderContents(folder, place.Device);
            // Removes only an empty folder, so one whose contents could not all be deleted stays.
            // The lock is held until the close below.
            unlinkat(parent, entry->d_name, AT_REMOVEDIR);
        }
        close(folder);
    }
    closedir(listing);
}

}  // namespace

RunFolder::RunFolder(const std::string& privateFolder)
{
    if (privateFolder.empty()) {
        error_ = ENOENT;
        return;
    }
    parent_ = open(privateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_ < 0) {
        error_ = errno;
        return;
    }
    RemoveStaleRunFoldersIn(parent_, StaleRunFolderAge);
    // The name is appended directly, so privateFolder has to end in "/". mkdtemp then replaces the
    // six X in place.
    std::string pattern = privateFolder + Prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error_ = errno;
        return;
    }
    // The last ten characters, such as "run-a1B2c3", serve the calls that work relative to
    // parent_.
    name_ = pattern.substr(pattern.size() - NameLength);
    folder_ = openat(parent_, name_.c_str(), FolderFlags);
    if (folder_ < 0) {
        // Saved before unlinkat, which may change errno.
        error_ = errno;
        unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
        return;
    }
    // Shared, yet enough to make the exclusive, non-waiting request of a sweep fail. It lasts as
    // long as the folder stays open.
    flock(folder_, LOCK_SH);
    // Set last, so a path that is not empty means every step before it succeeded.
    path_ = pattern + "/";
}

RunFolder::~RunFolder()
{
    if (folder_ >= 0) {
        FolderPlace place;
        if (PlaceOfFolder(folder_, place)) RemoveFolderContents(folder_, place.Device);
        unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
        close(folder_);
    }
    if (parent_ >= 0) close(parent_);
}

void RemoveStaleRunFolders(const std::string& privateFolder, std::chrono::seconds maxAge)
{
    const int parent = open(privateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    RemoveStaleRunFoldersIn(parent, maxAge);
    close(parent);
}

namespace {

struct ProcessRun {
    // The handler lets go of the folder before its descriptors close.
    ~ProcessRun() { ReleaseRunFolder(); }
    std::unique_ptr<RunFolder> Folder;  // a static owner: removed after main returns and on std::exit
    std::size_t Parent = 0;             // the index in PrivateFolderParents() of the parent in use
    std::string PrivateFolder;          // the private folder under it
};

ProcessRun& Current()
{
    static ProcessRun run;
    return run;
}

void Stop()
{
    // The handler must forget the folder first: once the descriptors are closed, their numbers may
    // be reused for other files.
    ReleaseRunFolder();
    Current().Folder.reset();
}

// From parents[first] on; a private folder named `skip` (the one that did
// not serve) is not tried again.
std::string StartFrom(std::size_t first, const std::string& skip, std::string* problems)
{
    InstallSignalCleanup();
    Stop();
    const std::vector<std::string> parents = PrivateFolderParents();
    std::string lastPrivate = skip;
    for (std::size_t i = first; i < parents.size(); ++i) {
        const std::string privateFolder = PrivateFolderUnder(parents[i]);
        // The same folder twice in a row ($TMPDIR=/tmp) is tried once.
        if (privateFolder.empty() || privateFolder == lastPrivate) continue;
        lastPrivate = privateFolder;
        auto folder = std::make_unique<RunFolder>(privateFolder);
        if (folder->Path().empty()) {
            if (problems)
                *problems += (problems->empty() ? "" : "; ") + std::string("cannot make a run folder in ") +
                             privateFolder + ": " + std::strerror(folder->Error());
            continue;
        }
        Current().Parent = i;
        Current().PrivateFolder = privateFolder;
        Current().Folder = std::move(folder);
        const RunFolder& made = *Current().Folder;
        GuardRunFolder(made.ParentFd(), made.FolderFd(), made.Name().c_str());
        return made.Path();
    }
    return {};
}

}  // namespace

std::string StartRunFolder(std::string* problems)
{
    return StartFrom(0, {}, problems);
}

std::string StartNextRunFolder(std::string* problems)
{
    // A folder made under parent 1 makes the search go on at parent 2. When that search finds
    // nothing, no folder is in use any more, and a further call begins at parent 0 again.
    if (!Current().Folder) return StartFrom(0, {}, problems);
    const std::string used = Current().PrivateFolder;
    return StartFrom(Current().Parent + 1, used, problems);
}

}  // namespace quilvern
