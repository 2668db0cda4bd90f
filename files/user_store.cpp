/*
 * Reading and writing meet in two places: both build the file name with UserEntryName, and both
 * put the folder through OpenPrivateFolder before touching an entry. The layout, address then
 * newline then content, is produced by WriteUserEntry and checked and stripped by ReadUserEntry,
 * so a change to it or to the hash must reach both sides and makes entries already on disk read as
 * none. Failures travel back as text built from errno or a fixed reason.
 */
#include "files/user_store.h"

#include "files/file_descriptor.h"
#include "files/process_environment.h"
#include "files/replacing_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

// FNV-1a: stable across runs and builds, which std::hash is not promised to
// be; the address line inside the entry settles any collision.
std::uint64_t AddressHash(std::string_view address)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : address) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would change the hash and so the file name.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string SystemWords(int error)
{
    return std::strerror(error);
}

// A real folder of this user that no one else may enter.
bool IsPrivateFolder(const struct stat& info)
{
    // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Makes the folders of path that are missing, 0700 as the XDG rules ask.
bool MakeFolders(const std::string& path)
{
    // The search starts at 1 to skip the leading slash: "/home/u/.cache" tries "/home", "/home/u",
    // then the whole path when find returns npos. EEXIST also passes for something that is not a
    // folder, so the caller must still check the result.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The folder opened without following a link in its last part, when it is
// private; why not otherwise.
FileDescriptor OpenPrivateFolder(const std::string& folder, std::string& why)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) {
        why = folder + ": " + SystemWords(errno);
        return fd;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !IsPrivateFolder(info)) {
        why = folder + ": not a private folder of this user";
        return FileDescriptor();
    }
    return fd;
}

}  // namespace

std::string UserStoreFolder(UserStore store, const std::string& home, const std::string& xdgValue)
{
    // The store is not consulted here, so the caller must pass the XDG variable that belongs to
    // it.
    if (!xdgValue.empty() && xdgValue.front() == '/') return xdgValue + "/quilvern";
    if (home.empty() || home.front() != '/') return {};
    return home + (store == UserStore::State ? "/.local/state/quilvern" : "/.cache/quilvern");
}

std::string UserStoreFolder(UserStore store)
{
    return UserStoreFolder(store, StartedValue("HOME").value_or(""),
                           StartedValue(store == UserStore::State ? "XDG_STATE_HOME" : "XDG_CACHE_HOME").value_or(""));
}

std::string UserEntryName(std::string_view kind, std::string_view address)
{
    static const char digits[] = "0123456789abcdef";
    std::string name(kind);
    name += '-';
    const std::uint64_t hash = AddressHash(address);
    // Takes the highest four bits first and keeps leading zeros, so the name always ends in 16
    // digits: a hash of 0x1f gives fourteen zeros and "1f".
    for (int shift = 60; shift >= 0; shift -= 4) name += digits[(hash >> shift) & 0xF];
    return name;
}

UserEntry ReadUserEntry(const std::string& folder, std::string_view kind, std::string_view address,
                        std::size_t maxBytes)
{
    UserEntry entry;
    if (folder.empty()) {
        entry.Why = "no folder for it";
        return entry;
    }
    const FileDescriptor dir = OpenPrivateFolder(folder, entry.Why);
    if (!dir.Valid()) return entry;
    const std::string name = UserEntryName(kind, address);
    // O_NONBLOCK keeps the open from hanging on a FIFO of that name; the S_ISREG test below then
    // refuses it.
    const FileDescriptor file(::openat(dir.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.Valid() || ::fstat(file.Get(), &info) != 0) {
        entry.Why = name + ": " + SystemWords(errno);
        return entry;
    }
    // The cap covers content only, so the address line is added: 100 bytes allowed and a 30-byte
    // address give 131.
    const std::size_t limit = maxBytes + address.size() + 1;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 ||
        static_cast<std::uint64_t>(info.st_size) > limit) {
        entry.Why = name + ": not a private file of this user within its size";
        return entry;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(file.Get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // A file that shrank since fstat ends the loop early, and one that grew is read only to
        // its earlier size.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    // The size test comes first so that the newline index is in range; the newline keeps a longer
    // address that merely starts with this one from matching.
    if (text.size() <= address.size() || text.compare(0, address.size(), address) != 0 ||
        text[address.size()] != '\n') {
        entry.Why = name + ": another address's or a damaged entry";
        return entry;
    }
    text.erase(0, address.size() + 1);
    entry.Found = true;
    entry.Content = std::move(text);
    return entry;
}

std::string WriteUserEntry(const std::string& folder, std::string_view kind, std::string_view address,
                           std::string_view content)
{
    if (folder.empty()) return "no folder for it";
    if (!MakeFolders(folder)) return folder + ": " + SystemWords(errno);
    std::string why;
    if (!OpenPrivateFolder(folder, why).Valid()) return why;
    ReplacingFile file;
    std::string line(address);
    line += '\n';
    // The chain stops at the first failure, so Commit is reached only after the mode is set and
    // both parts are written. The fchmod call bypasses the file object, hence the fallback to
    // errno.
    if (!file.CreateIn(folder) || ::fchmod(file.Fd(), 0600) != 0 || !file.Write(line.data(), line.size()) ||
        !file.Write(content.data(), content.size()) || !file.Commit(folder + "/" + UserEntryName(kind, address), true))
        return folder + ": " + SystemWords(file.Error() ? file.Error() : errno);
    return {};
}

}  // namespace quilvern
