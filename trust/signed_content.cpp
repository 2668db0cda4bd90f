/*
 * Supplies the content that a signature is checked against: a BLAKE2b-512 of bytes or of a file,
 * or a read-only view of a whole file. Both ways of reading a file start in OpenRegular, which
 * turns away whatever is not a regular file. Failures come back as a problem text, not as
 * exceptions.
 */
#include "trust/signed_content.h"

#include "files/file_descriptor.h"

#include <sodium.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvern {

namespace {

// Large enough that the system calls cost little beside the hashing.
constexpr std::size_t ChunkBytes = std::size_t{256} * 1024;

// Call it straight after the failed system call, before another one can change errno.
std::string SystemProblem(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The open regular file, or why not.
FileDescriptor OpenRegular(const std::string& path, struct stat& info, std::string& problem)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before fstat can tell
    // that it is no regular file.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) {
        problem = SystemProblem("cannot open the file");
        return file;
    }
    // Asking the open descriptor, not the path, makes sure that the answer is about the very file
    // that will be read.
    if (fstat(file.Get(), &info) != 0) {
        problem = SystemProblem("cannot read the file");
        return FileDescriptor();
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        return FileDescriptor();
    }
    return file;
}

}  // namespace

Blake2b512 HashBytes(std::string_view bytes)
{
    Blake2b512 hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    return hash;
}

FileHash HashFile(const std::string& path)
{
    FileHash result;
    struct stat info {};
    const FileDescriptor file = OpenRegular(path, info, result.Problem);
    if (!file.Valid()) return result;
    posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    crypto_generichash_state state;
    // The digest length is part of what BLAKE2b hashes, so it must be the same here and in the
    // final call: 64 bytes, the size of Blake2b512.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    const auto buffer = std::make_unique<unsigned char[]>(ChunkBytes);
    for (;;) {
        // A read may return less than a full chunk; only 0 means the end of the file.
        const ssize_t count = ::read(file.Get(), buffer.get(), ChunkBytes);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            result.Problem = SystemProblem("cannot read the file");
            return result;
        }
        crypto_generichash_update(&state, buffer.get(), static_cast<unsigned long long>(count));
    }
    Blake2b512 hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    result.Hash = hash;
    return result;
}

MappedFile::MappedFile(const std::string& path)
{
    struct stat info {};
    const FileDescriptor file = OpenRegular(path, info, problem_);
    if (!file.Valid()) return;
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > SIZE_MAX) {
        problem_ = "the file is too large to map";
        return;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of 0. With problem_ left empty, Mapped() is still true and Bytes()
    // gives an empty view.
    if (size_ == 0) return;  // nothing to map: an empty message
    // The mapping stays valid after the descriptor is closed, so file may end with the
    // constructor.
    void* address = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (address == MAP_FAILED) {
        problem_ = SystemProblem("cannot map the file");
        size_ = 0;
        return;
    }
    address_ = address;
}

MappedFile::~MappedFile()
{
    // address_ is set only once mmap has succeeded, so neither a failed nor an empty mapping is
    // unmapped.
    if (address_) munmap(address_, size_);
}

// The view is valid only as long as this object lives.
std::string_view MappedFile::Bytes() const
{
    if (!address_) return {};
    return std::string_view(static_cast<const char*>(address_), size_);
}

}  // namespace quilvern
