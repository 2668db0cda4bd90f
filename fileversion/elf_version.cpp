#include "fileversion/elf_version.h"

#include <gelf.h>
#include <libelf.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

namespace quilvern {

namespace {

constexpr std::uint32_t PackageMetadataType = 0xcafe1a7e;
constexpr std::string_view PackageMetadataOwner{"FDO\0", 4};

// "1", "1.2", "1.2.3" or "1.2.3.4", each part 0 to 65535; missing parts 0.
std::optional<FileVersion> ParseVersionText(std::string_view text)
{
    std::uint16_t parts[4] = {};
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        if (count == 4) return std::nullopt;
        std::uint32_t value = 0;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            if (value > 0xFFFF) return std::nullopt;
            ++at;
        }
        if (at == start) return std::nullopt;
        parts[count++] = static_cast<std::uint16_t>(value);
        if (at == text.size()) break;
        if (text[at] != '.') return std::nullopt;
        ++at;
    }
    return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

// Picks the string member "version" of the top-level object while the
// parser streams past everything else, so a large descriptor builds no tree.
class VersionMember {
public:
    using Json = nlohmann::json;
    std::optional<std::string> version;

    // NOLINTBEGIN(readability-identifier-naming): the names the SAX parser calls.
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }
    bool string(Json::string_t& text)
    {
        if (depth_ == 0) return false;  // a bare string is no metadata object
        if (awaitingVersion_) version = text;
        awaitingVersion_ = false;
        return true;
    }
    bool start_object(std::size_t)
    {
        if (depth_ == 0) sawObject_ = true;
        awaitingVersion_ = false;
        ++depth_;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t)
    {
        if (depth_ == 0) return false;
        awaitingVersion_ = false;
        ++depth_;
        return true;
    }
    bool end_array() { return Close(); }
    bool key(Json::string_t& name)
    {
        // A later "version" overrides an earlier one, as a parsed object would.
        awaitingVersion_ = depth_ == 1 && name == "version";
        if (awaitingVersion_) version.reset();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
    // NOLINTEND(readability-identifier-naming)

    bool SawObject() const { return sawObject_; }

private:
    bool Value()
    {
        if (depth_ == 0) return false;
        awaitingVersion_ = false;
        return true;
    }
    bool Close()
    {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    bool awaitingVersion_ = false;
    bool sawObject_ = false;
};

std::optional<FileVersion> VersionFromMetadata(std::string_view descriptor)
{
    // The linker ends the JSON text with a NUL and pads the note after it.
    if (const auto end = descriptor.find('\0'); end != std::string_view::npos) descriptor = descriptor.substr(0, end);
    VersionMember member;
    if (!nlohmann::json::sax_parse(descriptor.begin(), descriptor.end(), &member)) return std::nullopt;
    if (!member.SawObject() || !member.version) return std::nullopt;
    return ParseVersionText(*member.version);
}

// The descriptor of the first package metadata note in data, if any.
std::optional<std::string_view> FindPackageNote(Elf_Data* data)
{
    if (data == nullptr || data->d_buf == nullptr) return std::nullopt;
    const auto* base = static_cast<const char*>(data->d_buf);
    std::size_t offset = 0;
    GElf_Nhdr header;
    std::size_t nameOffset = 0;
    std::size_t descriptorOffset = 0;
    // gelf_getnote checks each note against the data and returns 0 at the
    // end or at a broken note; every step moves forward.
    while (offset < data->d_size) {
        const std::size_t next = gelf_getnote(data, offset, &header, &nameOffset, &descriptorOffset);
        if (next == 0 || next <= offset) break;
        offset = next;
        if (header.n_type != PackageMetadataType) continue;
        if (nameOffset > data->d_size || data->d_size - nameOffset < header.n_namesz) continue;
        if (descriptorOffset > data->d_size || data->d_size - descriptorOffset < header.n_descsz) continue;
        if (std::string_view(base + nameOffset, header.n_namesz) != PackageMetadataOwner) continue;
        return std::string_view(base + descriptorOffset, header.n_descsz);
    }
    return std::nullopt;
}

std::optional<std::string_view> FindInSections(Elf* elf)
{
    Elf_Scn* section = nullptr;
    while ((section = elf_nextscn(elf, section)) != nullptr) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_NOTE) continue;
        if (const auto note = FindPackageNote(elf_getdata(section, nullptr))) return note;
    }
    return std::nullopt;
}

// For files whose section headers were removed: the loaded note segments.
std::optional<std::string_view> FindInSegments(Elf* elf)
{
    std::size_t count = 0;
    if (elf_getphdrnum(elf, &count) != 0) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Phdr header;
        if (gelf_getphdr(elf, static_cast<int>(i), &header) == nullptr || header.p_type != PT_NOTE) continue;
        const Elf_Type type = header.p_align == 8 ? ELF_T_NHDR8 : ELF_T_NHDR;
        if (const auto note = FindPackageNote(
                elf_getdata_rawchunk(elf, static_cast<int64_t>(header.p_offset), header.p_filesz, type)))
            return note;
    }
    return std::nullopt;
}

bool LibelfReady()
{
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    return ready;
}

struct ElfEnd {
    void operator()(Elf* elf) const { elf_end(elf); }
};

}  // namespace

std::optional<FileVersion> ReadElfFileVersion(std::span<const std::byte> image)
{
    if (!LibelfReady() || image.empty()) return std::nullopt;
    // libelf takes a writable pointer but only reads the image when it is
    // opened for reading; converted copies go into its own buffers.
    auto* bytes = const_cast<char*>(reinterpret_cast<const char*>(image.data()));
    const std::unique_ptr<Elf, ElfEnd> elf(elf_memory(bytes, image.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) return std::nullopt;

    auto note = FindInSections(elf.get());
    if (!note) note = FindInSegments(elf.get());
    if (!note) return std::nullopt;
    return VersionFromMetadata(*note);
}

}  // namespace quilvern
