// File versions of arbitrary bytes: never a crash, never a hang, and a
// version only when the image really holds one.
#include "fileversion/file_version.h"

#include <cstdint>
#include <cstring>
#include <string_view>

using namespace quilvern;

namespace {

std::uint32_t Little32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// A PE version comes from a fixed-info block inside the image: its
// signature, and eight bytes on the two halves that make the version.
bool HoldsFixedInfo(const std::uint8_t* data, std::size_t size, const FileVersion& v)
{
    const std::uint32_t ms = std::uint32_t{v.Major} << 16 | v.Minor;
    const std::uint32_t ls = std::uint32_t{v.Release} << 16 | v.Build;
    for (std::size_t at = 0; at + 16 <= size; ++at) {
        if (Little32(data + at) == 0xFEEF04BD && Little32(data + at + 8) == ms && Little32(data + at + 12) == ls)
            return true;
    }
    return false;
}

bool Contains(const std::uint8_t* data, std::size_t size, std::string_view text)
{
    return std::string_view(reinterpret_cast<const char*>(data), size).find(text) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> image(reinterpret_cast<const std::byte*>(data), size);
    const auto version = ReadFileVersion(image);
    if (ReadFileVersion(image) != version) __builtin_trap();  // no state, no uninitialised reads
    if (!version) return 0;
    if (size >= 2 && data[0] == 'M' && data[1] == 'Z') {
        if (!HoldsFixedInfo(data, size, *version)) __builtin_trap();
    } else if (size >= 4 && std::memcmp(data,
                                        "\x7f"
                                        "ELF",
                                        4) == 0) {
        // Big-endian notes store the owner the same way, so this holds for both.
        if (!Contains(data, size, std::string_view("FDO\0", 4)) || !Contains(data, size, "\"version\""))
            __builtin_trap();
    } else {
        __builtin_trap();  // no other format has versions
    }
    return 0;
}
