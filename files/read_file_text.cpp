#include "files/read_file_text.h"

#include "files/regular_file.h"
#include "text/quoted_text.h"
#include "text/translation.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>

namespace quilvern {

namespace {

[[noreturn]] void ThrowReadError(const std::string& path, const char* reason)
{
    // Translators: %1 is the file's path, %2 why it cannot be read.
    throw std::runtime_error(FillIn(Translate("Cannot read file %1: %2"), {QuoteOutsideText(path), reason}));
}

// The file's pages as they are in the page cache, read ahead at once.
SharedText Mapped(const OpenedFile& opened)
{
    const std::size_t size = opened.StatedSize;
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, opened.File.Get(), 0);
    if (map == MAP_FAILED) return {};
    std::shared_ptr<const void> keeper(map, [size](const void* at) { munmap(const_cast<void*>(at), size); });
    return {std::move(keeper), std::string_view(static_cast<const char*>(map), size)};
}

}  // namespace

SharedText ReadFileText(const std::string& path)
{
    OpenedFile opened = OpenRegularFile(path, std::numeric_limits<std::size_t>::max());
    switch (opened.Error) {
    case FileReadError::None: break;
    case FileReadError::CannotOpen:
        // Translators: %1 is the file's path.
        throw std::runtime_error(FillIn(Translate("Cannot open file %1"), {QuoteOutsideText(path)}));
    case FileReadError::NotRegular:
        ThrowReadError(path, opened.IsFolder ? std::strerror(EISDIR) : Translate("not a regular file"));
    case FileReadError::TooLarge: ThrowReadError(path, std::strerror(EFBIG));
    case FileReadError::Failed: ThrowReadError(path, std::strerror(opened.SystemError));
    }
    if (opened.StatedSize > 0) {
        SharedText text = Mapped(opened);
        if (!text.Empty()) {
            // Linux has no share modes: another process may still write the
            // file. One that got shorter under us is a read error rather
            // than a text that faults where it was cut.
            struct stat info {};
            if (fstat(opened.File.Get(), &info) != 0) ThrowReadError(path, std::strerror(errno));
            if (static_cast<std::uintmax_t>(info.st_size) < opened.StatedSize)
                ThrowReadError(path, Translate("the file ended before its stated size"));
            return text;
        }
    }
    // Nothing to map (an empty file, or one the file system cannot map):
    // read into one buffer of the stated size.
    FileRead read = ReadOpenedFile(opened, std::numeric_limits<std::size_t>::max());
    if (read.Error == FileReadError::Failed) ThrowReadError(path, std::strerror(read.SystemError));
    if (read.Text.size() < read.StatedSize) ThrowReadError(path, Translate("the file ended before its stated size"));
    return SharedText(std::move(read.Text));
}

}  // namespace quilvern
