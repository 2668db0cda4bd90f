#include "files/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
constexpr mode_t NewFileMode = 0666;  // less the umask, as for any new file

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only durable once the folder's entry is on disk too; a
// folder that cannot be opened or synced does not undo a finished copy.
void SyncFolder(const std::string& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) ::fsync(fd.Get());
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    if (!temporary_.empty() && !committed_) {
        fd_.Close();
        ::unlink(temporary_.c_str());
    }
}

bool ReplacingFile::Fail()
{
    error_ = errno;
    return false;
}

bool ReplacingFile::Create(const std::string& temporaryPath)
{
    FileDescriptor fd(::open(temporaryPath.c_str(), CreateFlags, NewFileMode));
    if (!fd.Valid()) return Fail();
    fd_ = std::move(fd);
    temporary_ = temporaryPath;
    return true;
}

bool ReplacingFile::CreateIn(const std::string& folder)
{
    std::random_device random;
    const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/.quilvern-";
        for (int i = 0; i < 10; ++i) name += digits[random() % 36];
        name += ".tmp";
        if (Create(name)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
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
    if (syncToDisk && ::fsync(fd_.Get()) != 0) return Fail();
    // close reports delayed write errors (NFS, a full disk) that write did not.
    if (!fd_.Close()) return Fail();
    if (::rename(temporary_.c_str(), finalPath.c_str()) != 0) return Fail();
    committed_ = true;
    if (syncToDisk) SyncFolder(FolderOf(finalPath));
    return true;
}

void RemoveOwnLeftover(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        ::unlink(path.c_str());
}

}  // namespace quilvern
