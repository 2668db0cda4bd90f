#pragma once
// The four numbers of a file version, in a header of their own so that the
// PE and ELF readers take them without including the reader that calls them.
#include <cstdint>

namespace quilvern {

struct FileVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
    bool operator==(const FileVersion&) const = default;
};

}  // namespace quilvern
