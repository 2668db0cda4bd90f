#include "files/read_file_text.h"

#include "files/regular_file.h"
#include "text/quoted_text.h"
#include "text/translation.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace quilvern {

namespace {

[[noreturn]] void ThrowReadError(const std::string& path, const char* reason)
{
    // Translators: %1 is the file's path, %2 why it cannot be read.
    throw std::runtime_error(FillIn(Translate("Cannot read file %1: %2"), {QuoteOutsideText(path), reason}));
}

}  // namespace

std::string ReadFileText(const std::string& path)
{
    // Linux has no share modes: another process may still write the file
    // while it is read. A file that got shorter under us is reported as a
    // read error rather than returned half-read.
    FileRead read = ReadWholeRegularFile(path, std::numeric_limits<std::size_t>::max());
    switch (read.Error) {
    case FileReadError::None: break;
    case FileReadError::CannotOpen:
        // Translators: %1 is the file's path.
        throw std::runtime_error(FillIn(Translate("Cannot open file %1"), {QuoteOutsideText(path)}));
    case FileReadError::NotRegular:
        ThrowReadError(path, read.IsFolder ? std::strerror(EISDIR) : Translate("not a regular file"));
    case FileReadError::TooLarge: ThrowReadError(path, std::strerror(EFBIG));
    case FileReadError::Failed: ThrowReadError(path, std::strerror(read.SystemError));
    }
    if (read.Text.size() < read.StatedSize) ThrowReadError(path, Translate("the file ended before its stated size"));
    return std::move(read.Text);
}

}  // namespace quilvern
