/*
 * Checks ReadElfFileVersion, which takes an ELF image in memory and gives the version from its
 * package metadata note, or nothing. The images come from fixture files, from copies of
 * NOTED_PROGRAM patched in place, and in the last test from bytes laid out by hand. The patching
 * tests find the note by searching for NotedJson and count back from there to its owner and
 * header. Most refusals are tested by changing one thing in an image that is otherwise readable.
 */
#include "fileversion/elf_version.h"

#include "fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>

using namespace quilvern;

namespace {

// The span borrows the vector's bytes, so the vector must outlive the call that uses it.
std::span<const std::byte> View(const ByteVector& bytes)
{
    return bytes;
}

// Must match the text inside NOTED_PROGRAM byte for byte, since Find locates the descriptor by it.
// The long name member makes room for the JSON texts patched over it.
constexpr std::string_view NotedJson =
    R"({"type":"test","name":"quilvern-fileversion-fixture-with-room-for-patches","version":"3.1.4.27"})";

TEST(ElfVersion, ReadsThePackageMetadataNote)
{
    // The files cover 32 and 64 bits in both byte orders. Parts missing from the text count as 0,
    // so 10.20 is expected as 10.20.0.0.
    struct Case {
        std::string path;
        std::optional<FileVersion> expected;
    };
    // clang-format off
    const Case cases[] = {
        {NOTED_PROGRAM, FileVersion{3, 1, 4, 27}},
        {PLAIN_PROGRAM, std::nullopt},
        {FixturePath("note-2.7.1-elf32-lsb"), FileVersion{2, 7, 1, 0}},
        {FixturePath("note-5.6.7.8-elf32-msb"), FileVersion{5, 6, 7, 8}},
        {FixturePath("note-10.20-elf64-msb"), FileVersion{10, 20, 0, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto image = ReadBytes(c.path);
        // An unreadable file would otherwise pass as the program without a note, which also
        // expects no version.
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(ReadElfFileVersion(View(image)), c.expected);
    }
}

// The reader hands libelf a pointer it must only read through: on a
// read-only mapping a write would fault. The byte-swapped file takes the
// path where libelf converts data.
TEST(ElfVersion, LeavesTheImageUntouched)
{
    for (const char* name : {"note-5.6.7.8-elf32-msb", "note-2.7.1-elf32-lsb"}) {
        SCOPED_TRACE(name);
        const auto bytes = ReadFixture(name);
        // mmap gives page-aligned memory, which mprotect needs. It starts out writable for the
        // copy and is made read-only before the reader sees it.
        void* map = mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        std::memcpy(map, bytes.data(), bytes.size());
        ASSERT_EQ(mprotect(map, bytes.size(), PROT_READ), 0);
        EXPECT_TRUE(ReadElfFileVersion({static_cast<const std::byte*>(map), bytes.size()}));
        munmap(map, bytes.size());
    }
}

// The descriptor of the noted program, overwritten with a shorter JSON text
// and NULs: the linker's own note layout with other contents.
ByteVector WithDescriptor(std::string_view json)
{
    // The descriptor size in the note header stays as it was, so a shorter text is followed by
    // NULs that still belong to the descriptor: {"version":"7"} fills 15 bytes and the rest are
    // zero.
    auto image = ReadBytes(NOTED_PROGRAM);
    const std::size_t at = Find(image, NotedJson);
    // A longer text would be cut off silently by the loop, and the case would then test something
    // else.
    EXPECT_LE(json.size(), NotedJson.size());
    for (std::size_t i = 0; i < NotedJson.size(); ++i)
        image[at + i] = i < json.size() ? static_cast<std::byte>(json[i]) : std::byte{0};
    return image;
}

TEST(ElfVersion, VersionTextIsUpToFourNumbersOfSixteenBits)
{
    // 65535 is the largest part that fits sixteen bits and 65536 the first refused. Leading zeros
    // do not count, so 0001.02 gives 1.2.0.0. The version must be a string member of the outermost
    // object: one inside a list is passed over, and one in an inner object alone gives nothing.
    struct Case {
        std::string_view json;
        std::optional<FileVersion> expected;
    };
    // clang-format off
    const Case cases[] = {
        {R"({"version":"1.0"})", FileVersion{1, 0, 0, 0}},
        {R"({"version":"7"})", FileVersion{7, 0, 0, 0}},
        {R"({"version":"1.2.3"})", FileVersion{1, 2, 3, 0}},
        {R"({"version":"0.0.0.0"})", FileVersion{0, 0, 0, 0}},
        {R"({"version":"65535.65535.65535.65535"})", FileVersion{65535, 65535, 65535, 65535}},
        {R"({"version":"0001.02"})", FileVersion{1, 2, 0, 0}},
        {R"({"name":"\u00e9","list":[1,{"version":"9"}],"version":"2.0"})", FileVersion{2, 0, 0, 0}},
        {R"({"version":"1.2","version":"3.4"})", FileVersion{3, 4, 0, 0}},  // the later member wins
        {R"({"version":"1.0.0.0.5"})", std::nullopt},
        {R"({"version":"1.x"})", std::nullopt},
        {R"({"version":"70000"})", std::nullopt},
        {R"({"version":"65536"})", std::nullopt},
        {R"({"version":"99999999999999999999999"})", std::nullopt},
        {R"({"version":""})", std::nullopt},
        {R"({"version":"1..2"})", std::nullopt},
        {R"({"version":"1.2."})", std::nullopt},
        {R"({"version":".1"})", std::nullopt},
        {R"({"version":" 1.2"})", std::nullopt},
        {R"({"version":"1.2 "})", std::nullopt},
        {R"({"version":"-1"})", std::nullopt},
        {R"({"version":"+1"})", std::nullopt},
        {R"({"version":1.2})", std::nullopt},
        {R"({"version":null})", std::nullopt},
        {R"({"name":"no version"})", std::nullopt},
        {R"({"inner":{"version":"1.2"}})", std::nullopt},
        {R"(["version","1.2"])", std::nullopt},
        {R"("1.2")", std::nullopt},
        {R"({"version":"1.2"}x)", std::nullopt},
        {R"({"version":"1.2")", std::nullopt},
        {"version=1.2", std::nullopt},
        {"", std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto image = WithDescriptor(c.json);
        EXPECT_EQ(ReadElfFileVersion(View(image)), c.expected);
    }
}

TEST(ElfVersion, OnlyTheRightOwnerAndTypeCount)
{
    const auto good = ReadBytes(NOTED_PROGRAM);
    const std::size_t descriptor = Find(good, NotedJson);
    const std::size_t owner = descriptor - 4;  // "FDO\0"
    const std::size_t header = owner - 12;     // namesz, descsz, type
    // Confirms the offsets before anything is patched. The header is three 32-bit words, so it
    // starts 16 bytes before the descriptor: 12 for itself and 4 for the owner.
    ASSERT_EQ(Get32(good, header + 8), 0xcafe1a7eu);

    // Each variant starts from a fresh copy with a single change, so a refusal can be put down to
    // that change. Here FDO becomes FDX.
    auto otherOwner = good;
    otherOwner[owner + 2] = std::byte{'X'};
    EXPECT_EQ(ReadElfFileVersion(View(otherOwner)), std::nullopt);

    auto otherType = good;
    Put32(otherType, header + 8, 0xcafe1a7f);
    EXPECT_EQ(ReadElfFileVersion(View(otherType)), std::nullopt);

    auto longerName = good;  // "FDO\0" must be the whole owner
    // A size of 3 is still padded to 4, so the descriptor stays where it was and the size alone
    // tells the two owners apart.
    Put32(longerName, header, 3);
    EXPECT_EQ(ReadElfFileVersion(View(longerName)), std::nullopt);

    auto hugeDescriptor = good;
    // This size runs far past the image. Rounded up to a multiple of 4 in 32 bits it would also
    // wrap round to 0, so a bounds check made after such rounding would miss it.
    Put32(hugeDescriptor, header + 4, 0xFFFFFFFF);
    EXPECT_EQ(ReadElfFileVersion(View(hugeDescriptor)), std::nullopt);
}

// Without section headers the note is still found through its segment.
TEST(ElfVersion, FindsTheNoteSegmentWhenSectionHeadersAreGone)
{
    struct Case {
        std::string path;
        // Offsets in the ELF header of e_shoff and e_shnum, which differ between the two classes;
        // e_shoff is 4 bytes wide in 32-bit files and 8 in 64-bit ones.
        std::size_t shoff, shoffSize, shnum;
        FileVersion expected;
    };
    // clang-format off
    const Case cases[] = {
        {FixturePath("note-2.7.1-elf32-lsb"), 0x20, 4, 0x30, {2, 7, 1, 0}},
        {NOTED_PROGRAM, 0x28, 8, 0x3C, {3, 1, 4, 27}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto image = ReadBytes(c.path);
        // A zero e_shoff is how ELF says that there is no section header table. Being all zeros,
        // it reads the same in either byte order.
        for (std::size_t i = 0; i < c.shoffSize; ++i) image[c.shoff + i] = std::byte{0};
        Put16(image, c.shnum, 0);      // e_shnum
        Put16(image, c.shnum + 2, 0);  // e_shstrndx
        EXPECT_EQ(ReadElfFileVersion(View(image)), c.expected);
    }
}

TEST(ElfVersion, TruncatedImagesNeverGiveAWrongVersion)
{
    for (const std::string& path : {std::string(NOTED_PROGRAM), FixturePath("note-5.6.7.8-elf32-msb")}) {
        SCOPED_TRACE(path);
        const auto image = ReadBytes(path);
        const auto whole = ReadElfFileVersion(View(image));
        ASSERT_TRUE(whole);
        // Tries every length from empty to one byte short. A cut may lose the version or keep it,
        // depending on what it removes, but a version that is found must be the one of the whole
        // file.
        for (std::size_t length = 0; length < image.size(); ++length) {
            const ByteVector cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
            const auto version = ReadElfFileVersion(View(cut));
            if (version) {
                ASSERT_EQ(version, whole) << "cut at " << length;
            }
        }
        // Cut inside the note itself: nothing is left to find.
        const std::size_t inNote = Find(image, "FDO") + 8;
        // Keeps the four owner bytes and the first four of the descriptor, so the note's start is
        // there but its JSON is not.
        const ByteVector cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(inNote));
        EXPECT_EQ(ReadElfFileVersion(View(cut)), std::nullopt);
    }
}

// A note segment aligned to 8 lays its notes out in 8-byte steps: a build
// id of 20 bytes before the package note is padded to 24, where 4-byte steps
// would read the padding as the next note.
TEST(ElfVersion, ReadsNotesInASegmentAlignedToEight)
{
    // Writes the lowest byte first, matching the little-endian mark in ident: 62 in two bytes
    // becomes 3e 00.
    const auto put = [](ByteVector& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) bytes[at + i] = std::byte(static_cast<unsigned char>(value >> (8 * i)));
    };
    const auto note = [&](ByteVector& notes, std::uint32_t type, std::string_view owner, std::string_view descriptor,
                          std::size_t align) {
        // The owner follows the header at 4; the descriptor starts, and the
        // note ends, at the segment's alignment.
        const auto padded = [](std::size_t size, std::size_t to) { return (size + to - 1) / to * to; };
        const std::size_t at = notes.size();
        // For the build id at offset 0, 12 + 4 puts the descriptor at 16 under either alignment.
        // Its 20 bytes then end the note at 36 with steps of 4 and at 40 with steps of 8, which is
        // where the next note starts.
        const std::size_t descriptorAt = padded(at + 12 + padded(owner.size(), 4), align);
        notes.resize(descriptorAt + padded(descriptor.size(), align));
        put(notes, at, owner.size(), 4);
        // The header records the size without padding, so the reader has to work out the step to
        // the next note from the alignment.
        put(notes, at + 4, descriptor.size(), 4);
        put(notes, at + 8, type, 4);
        std::memcpy(notes.data() + at + 12, owner.data(), owner.size());
        std::memcpy(notes.data() + descriptorAt, descriptor.data(), descriptor.size());
    };
    // An x86-64 ELF header, one PT_NOTE program header and the notes.
    const auto image = [&](std::size_t align) {
        ByteVector notes;
        // The explicit length 4 keeps the NUL that belongs to the owner; a view made from the
        // literal alone would stop before it.
        note(notes, 3, std::string_view("GNU\0", 4), std::string(20, '\x5a'), align);  // NT_GNU_BUILD_ID
        const std::string json = R"({"type":"test","version":"4.3.2.1"})";
        // One more than json.size() takes in the terminating NUL, which c_str() guarantees.
        note(notes, 0xcafe1a7e, std::string_view("FDO\0", 4), std::string_view(json.c_str(), json.size() + 1), align);
        // Zero-filled, so the fields not set below are 0, e_shoff among them. Without section
        // headers, the notes can be reached just through the segment.
        ByteVector bytes(64 + 56);
        const unsigned char ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
        std::memcpy(bytes.data(), ident, sizeof ident);
        put(bytes, 16, 2, 2);                  // e_type: ET_EXEC
        put(bytes, 18, 62, 2);                 // e_machine: x86-64
        put(bytes, 20, 1, 4);                  // e_version
        put(bytes, 32, 64, 8);                 // e_phoff
        put(bytes, 52, 64, 2);                 // e_ehsize
        put(bytes, 54, 56, 2);                 // e_phentsize
        put(bytes, 56, 1, 2);                  // e_phnum
        put(bytes, 64, 4, 4);                  // p_type: PT_NOTE
        // The notes are not appended yet, so bytes.size() is 64 + 56 = 120, exactly where they
        // will start. 120 is a multiple of 8, which suits both alignments.
        put(bytes, 64 + 8, bytes.size(), 8);   // p_offset
        put(bytes, 64 + 32, notes.size(), 8);  // p_filesz
        put(bytes, 64 + 40, notes.size(), 8);  // p_memsz
        put(bytes, 64 + 48, align, 8);         // p_align
        bytes.insert(bytes.end(), notes.begin(), notes.end());
        return bytes;
    };
    // The segment aligned to 4 serves as the control: it shows that the handmade image is readable
    // before the padding to 8 comes into play.
    for (const std::size_t align : {std::size_t{4}, std::size_t{8}}) {
        SCOPED_TRACE(align);
        // The parentheses keep the macro from taking the commas inside the braces as separators
        // between its arguments.
        EXPECT_EQ(ReadElfFileVersion(View(image(align))), (FileVersion{4, 3, 2, 1}));
    }
}

}  // namespace
