#pragma once
// A new file written under a temporary name beside its final name and put in
// place by rename only when it is complete: until then an old file of that
// name stays whole, and a link planted under either name is never written
// through (the temporary is made with O_CREAT|O_EXCL|O_NOFOLLOW, and rename
// replaces a link instead of following it).
//
// The temporary name is short and of fixed length, ".quilvern-XXXXXXXXXX.tmp",
// so that any final name the system allows also works. While it is written
// it is locked, and a signal that ends the process removes it. Leftovers of
// that pattern that no one holds (a run killed outright, a power cut) are
// removed from the folder before a new temporary is made there.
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

    // Creates a fresh temporary inside folder (mode 0666 less the umask,
    // like any new file), after removing leftovers of ours there.
    bool CreateIn(const std::string& folder);
    // The same inside an open folder (the descriptor is duplicated): the
    // file stays in that folder whatever happens to its path meanwhile.
    bool CreateIn(int folder);

    int Fd() const { return fd_.Get(); }
    // The temporary's name inside the folder, "" before CreateIn.
    const std::string& TemporaryName() const { return name_; }

    // Writes all of data, retrying short writes.
    bool Write(const char* data, std::size_t length);

    // Optionally flushes the data (and then the folder's entry) to the disk,
    // closes and renames the file onto finalPath, a name in the folder the
    // file was created in.
    bool Commit(const std::string& finalPath, bool syncToDisk);
    // The same onto `name` inside that folder itself, never through a path.
    bool CommitAs(const std::string& name, bool syncToDisk);

    // errno of the last failure, 0 when none.
    int Error() const { return error_; }

private:
    bool Fail();
    bool CreateInOpened(FileDescriptor opened);
    bool Finish(int toFolder, const char* finalName, bool syncToDisk);
    FileDescriptor folder_;
    FileDescriptor fd_;
    FileDescriptor lock_;
    std::string name_;
    int guard_ = -1;
    bool committed_ = false;
    int error_ = 0;
};

// True for names of the temporary's pattern.
bool IsReplacingFileName(const char* name);

// Removes, from the open folder, the temporaries of our pattern that are
// regular files of this user and that no writer holds. Links, folders and
// other users' files of that name stay.
void RemoveLeftoverTemporaries(int folder);

}  // namespace quilvern
