#pragma once
// What a signature covers, taken from a file or from bytes in memory: the
// bytes themselves for a legacy signature, their BLAKE2b-512 for a
// prehashed one. A file is hashed as it is read, in chunks, so that an
// update of any size costs a fixed amount of memory.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

using Blake2b512 = std::array<unsigned char, 64>;

Blake2b512 HashBytes(std::string_view bytes);

struct FileHash {
    std::optional<Blake2b512> Hash;
    std::string Problem;  // why the file could not be read
};

// The BLAKE2b-512 of the regular file at path, read in chunks.
FileHash HashFile(const std::string& path);

// A regular file mapped read-only, for the legacy signature, whose
// verification needs the signed bytes in one piece: the pages come from the
// file, nothing is copied.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Mapped() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    std::string_view Bytes() const;

private:
    void* address_ = nullptr;
    std::size_t size_ = 0;
    std::string problem_;
};

}  // namespace quilvern
