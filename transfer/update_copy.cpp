#include "transfer/update_copy.h"

#include "files/chosen_folder.h"
#include "text/hidden_characters.h"
#include "files/file_descriptor.h"
#include "files/replacing_file.h"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

constexpr std::size_t CopyChunk = 1 << 20;

// The kernel copies without the bytes passing through the process; false
// (with nothing written) where it cannot between these two file systems.
bool CopyInKernel(int from, int to, bool& unsupported)
{
    bool any = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, CopyChunk, 0);
        if (copied == 0) return true;
        if (copied > 0) {
            any = true;
            continue;
        }
        if (errno == EINTR) continue;
        unsupported = !any && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP);
        return false;
    }
}

bool CopyThroughBuffer(int from, ReplacingFile& to)
{
    const auto buffer = std::make_unique<char[]>(CopyChunk);
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), CopyChunk);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!to.Write(buffer.get(), static_cast<std::size_t>(got))) return false;
    }
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsSafeUpdateFileName(const std::string& name)
{
    // A leading "." would make a hidden file, and the user's own dot files
    // (.bashrc, .profile, .ssh) are where a replaced file runs code.
    if (name.empty() || name.front() == '.') return false;
    // A control, bidi or zero-width character makes the name read as
    // another ("invoice<U+202E>gpj.exe" as "invoiceexe.jpg").
    if (HoldsHiddenCharacters(name)) return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool CopyUpdateFile(const std::string& tempFolder, const std::string& saveFolder, const std::string& fileName)
{
    const FileDescriptor folder = OpenChosenFolder(saveFolder);
    return folder.Valid() && CopyUpdateFile(tempFolder, folder.Get(), fileName);
}

bool CopyUpdateFile(const std::string& tempFolder, int saveFolder, const std::string& fileName)
{
    // The name comes from a downloaded file: it must not lead the copy out
    // of the chosen folder.
    if (!IsSafeUpdateFileName(fileName)) return false;
    try {
        const std::string sourcePath = tempFolder + fileName;

        FileDescriptor source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        struct stat sourceInfo {};
        if (!source.Valid() || ::fstat(source.Get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) return false;
        // Only a file or a link under the name is replaced: a folder, a
        // device (/dev/null in a chosen /dev), a pipe or a socket stays as it
        // is. The file itself under it (the chosen folder is the temporary
        // one) is not a copy.
        struct stat existing {};
        if (::fstatat(saveFolder, fileName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!(S_ISREG(existing.st_mode) || S_ISLNK(existing.st_mode)) || SameFile(existing, sourceInfo)))
            return false;

        ReplacingFile target;
        if (!target.CreateIn(saveFolder)) return false;
        bool unsupported = false;
        if (!CopyInKernel(source.Get(), target.Fd(), unsupported)) {
            if (!unsupported || !CopyThroughBuffer(source.Get(), target)) return false;
        }
        return target.CommitAs(fileName, true);
    } catch (...) {
        return false;  // only allocation can throw here; still just a failed copy
    }
}

}  // namespace quilvern
