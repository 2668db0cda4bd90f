#pragma once
// A new file written under a temporary name beside its final name and put in
// place by rename only when it is complete: until then an old file of that
// name stays whole, and a link planted under either name is never written
// through (the temporary is made with O_CREAT|O_EXCL|O_NOFOLLOW, and rename
// replaces a link instead of following it).
#include "files/file_descriptor.h"

#include <cstddef>
#include <string>

namespace quilvern {

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Removes the temporary file unless Commit succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates exactly temporaryPath (mode 0666 less the umask, like any new
    // file). Fails when anything is there already.
    bool Create(const std::string& temporaryPath);
    // Creates a fresh, unused temporary name inside folder.
    bool CreateIn(const std::string& folder);

    int Fd() const { return fd_.Get(); }
    const std::string& TemporaryPath() const { return temporary_; }

    // Writes all of data, retrying short writes.
    bool Write(const char* data, std::size_t length);

    // Optionally flushes the data to the disk, closes and renames the file
    // onto finalPath.
    bool Commit(const std::string& finalPath, bool syncToDisk);

    // errno of the last failure, 0 when none.
    int Error() const { return error_; }

private:
    bool Fail();
    FileDescriptor fd_;
    std::string temporary_;
    bool committed_ = false;
    int error_ = 0;
};

// Removes a leftover at path only when it is a regular file of this user (an
// earlier, killed run of ours); a link, a folder or someone else's file stays,
// and creating the temporary under that name then fails.
void RemoveOwnLeftover(const std::string& path);

}  // namespace quilvern
