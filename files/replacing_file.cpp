#include "files/replacing_file.h"

#include "files/signal_cleanup.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
constexpr mode_t NewFileMode = 0666;  // less the umask, as for any new file

constexpr char NamePrefix[] = ".quilvern-";
constexpr char NameSuffix[] = ".tmp";
constexpr std::size_t RandomLength = 10;
constexpr std::size_t PrefixLength = sizeof NamePrefix - 1;
constexpr std::size_t SuffixLength = sizeof NameSuffix - 1;
constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file is still the one under `name` in the folder: a
// cleaner that took it for a leftover just before we locked it has removed
// the name.
bool StillThere(int folder, const std::string& name, int fd)
{
    struct stat named {};
    struct stat open {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           SameFile(named, open);
}

}  // namespace

bool IsReplacingFileName(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length != PrefixLength + RandomLength + SuffixLength) return false;
    if (std::strncmp(name, NamePrefix, PrefixLength) != 0) return false;
    if (std::strcmp(name + PrefixLength + RandomLength, NameSuffix) != 0) return false;
    for (std::size_t i = PrefixLength; i < PrefixLength + RandomLength; ++i)
        if (!std::strchr(Digits, name[i]) || name[i] == '\0') return false;
    return true;
}

void RemoveLeftoverTemporaries(int folder)
{
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsReplacingFileName(entry->d_name)) continue;
        FileDescriptor leftover(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (!leftover.Valid() || ::fstat(leftover.Get(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        // A writer holds its temporary locked until it is renamed or removed.
        if (::flock(leftover.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (StillThere(folder, entry->d_name, leftover.Get())) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

ReplacingFile::~ReplacingFile()
{
    if (name_.empty() || committed_) return;
    ReleaseFile(guard_);
    fd_.Close();
    ::unlinkat(folder_.Get(), name_.c_str(), 0);
}

bool ReplacingFile::Fail()
{
    error_ = errno;
    return false;
}

bool ReplacingFile::CreateIn(const std::string& folder)
{
    FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.Valid()) return Fail();
    return CreateInOpened(std::move(opened));
}

bool ReplacingFile::CreateIn(int folder)
{
    FileDescriptor opened(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!opened.Valid()) return Fail();
    return CreateInOpened(std::move(opened));
}

bool ReplacingFile::CreateInOpened(FileDescriptor opened)
{
    RemoveLeftoverTemporaries(opened.Get());
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = NamePrefix;
        for (std::size_t i = 0; i < RandomLength; ++i) name += Digits[random() % 36];
        name += NameSuffix;
        FileDescriptor fd(::openat(opened.Get(), name.c_str(), CreateFlags, NewFileMode));
        if (!fd.Valid()) {
            if (errno == EEXIST) continue;
            return Fail();
        }
        // Locked before it counts as ours; where the file system has no
        // locks, leftovers simply stay.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        if (!StillThere(opened.Get(), name, fd.Get())) continue;
        // The lock lives on its own descriptor, so that it holds until the
        // rename, after the file is closed.
        lock_ = FileDescriptor(::dup(fd.Get()));
        folder_ = std::move(opened);
        fd_ = std::move(fd);
        name_ = std::move(name);
        guard_ = GuardFile(folder_.Get(), name_.c_str());
        return true;
    }
    errno = EEXIST;
    return Fail();
}

bool ReplacingFile::Write(const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd_.Get(), data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacingFile::Commit(const std::string& finalPath, bool syncToDisk)
{
    return Finish(AT_FDCWD, finalPath.c_str(), syncToDisk);
}

bool ReplacingFile::CommitAs(const std::string& name, bool syncToDisk)
{
    return Finish(folder_.Get(), name.c_str(), syncToDisk);
}

bool ReplacingFile::Finish(int toFolder, const char* finalName, bool syncToDisk)
{
    if (syncToDisk && ::fsync(fd_.Get()) != 0) return Fail();
    // close reports delayed write errors (NFS, a full disk) that write did not.
    if (!fd_.Close()) return Fail();
    if (::renameat(folder_.Get(), name_.c_str(), toFolder, finalName) != 0) return Fail();
    committed_ = true;
    ReleaseFile(guard_);
    lock_.Close();
    // The rename is only durable once the folder's entry is on disk too; a
    // folder that cannot be synced does not undo a finished copy.
    if (syncToDisk) ::fsync(folder_.Get());
    return true;
}

}  // namespace quilvern
