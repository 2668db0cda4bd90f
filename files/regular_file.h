#pragma once
// The one reader of whole files. Opened without blocking and refused unless
// regular, so that a named pipe or a device (/dev/zero) named by the user
// can neither hang the wizard nor fill its memory; a sparse file may claim
// any size, so the size is checked before anything is read.
#include "files/file_descriptor.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quilvern {

enum class FileReadError {
    None,
    CannotOpen,  // SystemError says why
    NotRegular,  // a folder, a pipe, a device
    TooLarge,    // more than maxBytes, also when it grew while read
    Failed,      // SystemError says why
};

// A regular file open for reading, or why not.
struct OpenedFile {
    FileDescriptor File;  // open only when Error is None
    FileReadError Error = FileReadError::None;
    int SystemError = 0;         // errno for CannotOpen and Failed
    bool IsFolder = false;       // for NotRegular
    std::size_t StatedSize = 0;  // the size the file had when opened
};

// Opens path when it names a regular file of at most maxBytes.
OpenedFile OpenRegularFile(const std::string& path, std::size_t maxBytes);

struct FileRead {
    std::string Text;  // what was read; "" on any error
    FileReadError Error = FileReadError::None;
    int SystemError = 0;         // errno for CannotOpen and Failed
    bool IsFolder = false;       // for NotRegular
    std::size_t StatedSize = 0;  // the size the file had when opened
};

// Reads to the end of the file, into one buffer of its stated size: one
// that shrank since it was opened gives what is there (StatedSize tells).
FileRead ReadWholeRegularFile(const std::string& path, std::size_t maxBytes);
// The same for a file already open (position at its start).
FileRead ReadOpenedFile(OpenedFile& opened, std::size_t maxBytes);
// Why a read failed, for a message or a diagnostic line: the system's
// words, "a folder", "not a regular file" or "too large"; "" when it did not.
std::string WhyNotRead(const FileRead& read);

// The whole text of the regular file at path, when it holds at most
// maxBytes; nullopt otherwise.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace quilvern
