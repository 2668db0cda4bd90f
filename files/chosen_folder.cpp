/*
 * Cleans and checks a folder path before opening it.
 */
#include "files/chosen_folder.h"

#include <cerrno>

#include <fcntl.h>

namespace quilvern {

FileDescriptor OpenChosenFolder(const std::string& path)
{
    // "/" keeps its only slash; "/a//" becomes "/a".
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // open() would stop at an embedded NUL and take a shorter path.
    if (name.empty() || name.find('\0') != std::string::npos) {
        errno = ENOENT;
        return FileDescriptor();
    }
    return FileDescriptor(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace quilvern
