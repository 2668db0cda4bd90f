#include "fileversion/pe_version.h"

#include <algorithm>

namespace quilvern {

// Every number read from the image is untrusted: offsets and sizes are
// combined in 64 bits and checked against the bytes that are really there
// before anything is read. The resource tree is walked exactly three levels
// deep (type, name, language) and never recursively, so a directory entry
// that points back at its own directory cannot make the walk loop.

namespace {

using Bytes = std::span<const std::byte>;

// A little-endian field of the image, or nullopt when it lies past the end.
std::optional<std::uint32_t> Read32(Bytes bytes, std::uint64_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint32_t>(bytes[offset + i]);
    return value;
}

std::optional<std::uint16_t> Read16(Bytes bytes, std::uint64_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[offset]) |
                                      (std::to_integer<unsigned>(bytes[offset + 1]) << 8));
}

// The part of bytes that starts at offset and is length long, or nullopt.
std::optional<Bytes> Slice(Bytes bytes, std::uint64_t offset, std::uint64_t length)
{
    if (offset > bytes.size() || bytes.size() - offset < length) return std::nullopt;
    return bytes.subspan(offset, length);
}

constexpr std::uint32_t PeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t OptionalMagicPe32 = 0x10b;
constexpr std::uint16_t OptionalMagicPe32Plus = 0x20b;
constexpr std::size_t ResourceDirectoryIndex = 2;
constexpr std::uint64_t CoffHeaderSize = 20;
constexpr std::uint64_t SectionHeaderSize = 40;
constexpr std::uint32_t ResourceTypeVersion = 16;
constexpr std::uint32_t HighBit = 0x80000000u;
constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr std::uint64_t FixedInfoSize = 52;

// The section table, already known to lie inside the image.
class Sections {
public:
    Sections(Bytes image, Bytes table) : image_(image), table_(table) {}

    // The file bytes behind an address of the loaded image, from that
    // address to the end of what its section holds in the file.
    std::optional<Bytes> FromRva(std::uint32_t rva) const
    {
        for (std::uint64_t at = 0; at + SectionHeaderSize <= table_.size(); at += SectionHeaderSize) {
            const std::uint64_t virtualSize = *Read32(table_, at + 8);
            const std::uint64_t virtualAddress = *Read32(table_, at + 12);
            const std::uint64_t rawSize = *Read32(table_, at + 16);
            const std::uint64_t rawOffset = *Read32(table_, at + 20);
            // The loader maps VirtualSize bytes; 0 there means the raw size.
            const std::uint64_t mapped = virtualSize != 0 ? virtualSize : rawSize;
            if (rva < virtualAddress || rva - virtualAddress >= mapped) continue;
            const std::uint64_t into = rva - virtualAddress;
            // Past the raw data the loaded section is zero fill, which
            // holds no resource data worth reading.
            if (into >= rawSize) return std::nullopt;
            std::uint64_t length = std::min(rawSize, mapped) - into;
            const std::uint64_t start = rawOffset + into;
            if (start >= image_.size()) return std::nullopt;
            length = std::min<std::uint64_t>(length, image_.size() - start);
            return image_.subspan(start, length);
        }
        return std::nullopt;
    }

private:
    Bytes image_;
    Bytes table_;
};

// The headers up to the section table and the resource directory's address.
struct PeLayout {
    Bytes sectionTable;
    std::uint32_t resourceRva = 0;
};

std::optional<PeLayout> ReadLayout(Bytes image)
{
    const auto peOffset = Read32(image, 0x3C);  // e_lfanew
    if (!peOffset || Read32(image, *peOffset) != PeSignature) return std::nullopt;
    const std::uint64_t coff = std::uint64_t{*peOffset} + 4;
    const auto sectionCount = Read16(image, coff + 2);
    const auto optionalSize = Read16(image, coff + 16);
    if (!sectionCount || !optionalSize) return std::nullopt;

    const std::uint64_t optionalStart = coff + CoffHeaderSize;
    const auto optional = Slice(image, optionalStart, *optionalSize);
    if (!optional) return std::nullopt;
    const auto magic = Read16(*optional, 0);
    std::uint64_t countOffset = 0;
    if (magic == OptionalMagicPe32)
        countOffset = 92;
    else if (magic == OptionalMagicPe32Plus)
        countOffset = 108;
    else
        return std::nullopt;
    const auto directoryCount = Read32(*optional, countOffset);
    if (!directoryCount || *directoryCount <= ResourceDirectoryIndex) return std::nullopt;
    // Reads inside the optional header, so a directory that SizeOfOptionalHeader
    // leaves out counts as absent.
    const auto resourceRva = Read32(*optional, countOffset + 4 + 8 * ResourceDirectoryIndex);
    const auto resourceSize = Read32(*optional, countOffset + 8 + 8 * ResourceDirectoryIndex);
    if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize == 0) return std::nullopt;

    const auto table = Slice(image, optionalStart + *optionalSize, SectionHeaderSize * *sectionCount);
    if (!table) return std::nullopt;
    return PeLayout{*table, *resourceRva};
}

// One entry of a resource directory: its name or id and what it points to.
struct DirectoryEntry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
    bool IsSubdirectory() const { return (target & HighBit) != 0; }
    std::uint32_t TargetOffset() const { return target & ~HighBit; }
};

// The entries of the directory at offset in the resource section; entries
// past the end of the section are dropped, so huge counts cost nothing.
class Directory {
public:
    Directory(Bytes resources, std::uint64_t offset) : resources_(resources), offset_(offset)
    {
        const auto named = Read16(resources, offset + 12);
        const auto ids = Read16(resources, offset + 14);
        if (!named || !ids) return;
        const std::uint64_t first = offset + 16;
        const std::uint64_t room = resources.size() - first;
        count_ = std::min<std::uint64_t>(std::uint64_t{*named} + *ids, room / 8);
        named_ = std::min<std::uint64_t>(*named, count_);
    }

    std::uint64_t Count() const { return count_; }
    std::uint64_t NamedCount() const { return named_; }
    DirectoryEntry At(std::uint64_t index) const
    {
        const std::uint64_t at = offset_ + 16 + 8 * index;
        return {*Read32(resources_, at), *Read32(resources_, at + 4)};
    }

private:
    Bytes resources_;
    std::uint64_t offset_;
    std::uint64_t count_ = 0;
    std::uint64_t named_ = 0;
};

std::optional<DirectoryEntry> FindVersionType(const Directory& root)
{
    // Named entries come first; a numeric type is among the id entries.
    for (std::uint64_t i = root.NamedCount(); i < root.Count(); ++i) {
        const auto entry = root.At(i);
        if (entry.name == ResourceTypeVersion) return entry;
    }
    return std::nullopt;
}

// The version resource's data: type 16, its first name, its first language.
std::optional<Bytes> FindVersionResource(const Sections& sections, std::uint32_t resourceRva)
{
    const auto resources = sections.FromRva(resourceRva);
    if (!resources) return std::nullopt;

    const auto type = FindVersionType(Directory(*resources, 0));
    if (!type || !type->IsSubdirectory()) return std::nullopt;
    const Directory names(*resources, type->TargetOffset());
    if (names.Count() == 0 || !names.At(0).IsSubdirectory()) return std::nullopt;
    const Directory languages(*resources, names.At(0).TargetOffset());
    if (languages.Count() == 0 || languages.At(0).IsSubdirectory()) return std::nullopt;

    const std::uint64_t dataEntry = languages.At(0).TargetOffset();
    const auto dataRva = Read32(*resources, dataEntry);
    const auto dataSize = Read32(*resources, dataEntry + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    const auto data = sections.FromRva(*dataRva);
    if (!data || data->size() < *dataSize) return std::nullopt;
    return data->first(*dataSize);
}

// VS_VERSIONINFO: wLength, wValueLength, wType, the UTF-16 key
// "VS_VERSION_INFO" with its terminator, padding to 32 bits, then the fixed
// part VS_FIXEDFILEINFO.
std::optional<FileVersion> ReadFixedFileInfo(Bytes block)
{
    static constexpr char key[] = "VS_VERSION_INFO";
    constexpr std::uint64_t keyOffset = 6;
    constexpr std::uint64_t keyBytes = sizeof key * 2;  // terminator included
    constexpr std::uint64_t valueOffset = (keyOffset + keyBytes + 3) & ~std::uint64_t{3};

    const auto length = Read16(block, 0);
    const auto valueLength = Read16(block, 2);
    if (!length || !valueLength || *valueLength < FixedInfoSize) return std::nullopt;
    // The block may claim less than the resource holds, never more.
    if (*length > block.size()) return std::nullopt;
    const Bytes info = block.first(*length);
    for (std::uint64_t i = 0; i < sizeof key; ++i) {
        if (Read16(info, keyOffset + 2 * i) != static_cast<std::uint16_t>(key[i])) return std::nullopt;
    }
    const auto fixed = Slice(info, valueOffset, FixedInfoSize);
    if (!fixed || Read32(*fixed, 0) != FixedInfoSignature) return std::nullopt;

    const std::uint32_t mostSignificant = *Read32(*fixed, 8);
    const std::uint32_t leastSignificant = *Read32(*fixed, 12);
    return FileVersion{
        static_cast<std::uint16_t>(mostSignificant >> 16), static_cast<std::uint16_t>(mostSignificant & 0xFFFF),
        static_cast<std::uint16_t>(leastSignificant >> 16), static_cast<std::uint16_t>(leastSignificant & 0xFFFF)};
}

}  // namespace

std::optional<FileVersion> ReadPeFileVersion(std::span<const std::byte> image)
{
    if (Read16(image, 0) != 0x5A4D) return std::nullopt;  // "MZ"
    const auto layout = ReadLayout(image);
    if (!layout) return std::nullopt;
    const Sections sections(image, layout->sectionTable);
    const auto resource = FindVersionResource(sections, layout->resourceRva);
    if (!resource) return std::nullopt;
    return ReadFixedFileInfo(*resource);
}

}  // namespace quilvern
