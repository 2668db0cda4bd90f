/*
 * Tests the PE version reader on intact images, on images cut at every length, and on images with
 * one deliberate piece of damage. Locate walks a good fixture from the DOS header to the version
 * data and records the offsets in PeSpots. The cutting test uses them to know where the data ends,
 * and the mutation table uses them to aim its writes. Offsets are taken from the undamaged image,
 * and mutations overwrite bytes without changing the length, so the offsets stay valid for the
 * copy being damaged.
 */
#include "fileversion/pe_version.h"

#include "fixture_bytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quilvern;

namespace {

std::span<const std::byte> View(const ByteVector& bytes)
{
    return bytes;
}

TEST(PeVersion, ReadsTheFileVersionOfRealImages)
{
    struct Case {
        const char* fixture;
        std::optional<FileVersion> expected;
    };
    // clang-format off
    const Case cases[] = {
        // PE32+ with other resource types (one named) before the version;
        // its product version is 9.8.7.6.
        {"version-3.1.4.27-pe32plus.exe", FileVersion{3, 1, 4, 27}},
        {"version-1.4.0.0-pe32.exe", FileVersion{1, 4, 0, 0}},
        {"version-max-pe32.exe", FileVersion{65535, 65534, 65533, 65532}},
        {"no-version-resource-pe32plus.exe", std::nullopt},
        {"no-resources-pe32plus.exe", std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto image = ReadFixture(c.fixture);
        // ReadFixture continues after a failed open and gives an empty vector, which would let the
        // rows expecting std::nullopt pass for the wrong reason.
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(ReadPeFileVersion(View(image)), c.expected);
    }
}

// The places in a well-formed fixture that the mutations below aim at,
// found by the section's name rather than by the reader's own route.
struct PeSpots {
    // Zero doubles as "not found" for the section header and the type entry, which Locate checks
    // after its searches; neither can lie at offset 0 of a PE file.
    std::size_t peHeader = 0;
    std::size_t optionalHeader = 0;
    std::size_t directoryCount = 0;  // NumberOfRvaAndSizes
    std::size_t sectionTable = 0;
    std::size_t rsrcHeader = 0;
    std::uint32_t rsrcVirtualAddress = 0;
    std::uint32_t rsrcRawSize = 0;
    std::size_t root = 0;  // file offsets from here on
    std::size_t typeEntry = 0;
    std::size_t names = 0;
    std::size_t languages = 0;
    std::size_t dataEntry = 0;
    std::size_t versionInfo = 0;
    std::uint32_t versionSize = 0;

    // A resource directory has a 16-byte header, with its entry counts at offsets 12 and 14,
    // followed by entries of 8 bytes.
    static std::size_t FirstEntry(std::size_t directory) { return directory + 16; }
};

PeSpots Locate(const ByteVector& image)
{
    PeSpots s;
    s.peHeader = Get32(image, 0x3C);
    // Skips the 4-byte signature and the 20-byte file header.
    s.optionalHeader = s.peHeader + 24;
    // The count field sits at 108 in a PE32+ optional header (magic 0x20b) and at 92 in PE32.
    // Directory entries of 8 bytes follow the 4-byte count, so the resource entry, index 2, has
    // its address at count + 4 + 16 = count + 20 and its size at count + 24. The mutations below
    // rely on these two offsets.
    s.directoryCount = s.optionalHeader + (Get16(image, s.optionalHeader) == 0x20b ? 108 : 92);
    // The section table starts where the optional header ends, and that header's size is stored in
    // the file header rather than implied by the magic.
    s.sectionTable = s.optionalHeader + Get16(image, s.peHeader + 20);
    const std::size_t sections = Get16(image, s.peHeader + 6);
    for (std::size_t i = 0; i < sections; ++i) {
        const std::size_t header = s.sectionTable + 40 * i;
        // Section headers are 40 bytes and begin with the name. Comparing five characters leaves
        // out the zero padding of the 8-byte name field.
        if (std::string_view(reinterpret_cast<const char*>(&image[header]), 5) == ".rsrc") s.rsrcHeader = header;
    }
    EXPECT_NE(s.rsrcHeader, 0u);
    s.rsrcVirtualAddress = Get32(image, s.rsrcHeader + 12);
    s.rsrcRawSize = Get32(image, s.rsrcHeader + 16);
    s.root = Get32(image, s.rsrcHeader + 20);
    // Named entries come first and numbered ones follow in the same array, so both counts are
    // added to cover it.
    const std::size_t rootEntries = Get16(image, s.root + 12) + Get16(image, s.root + 14);
    for (std::size_t i = 0; i < rootEntries; ++i) {
        const std::size_t entry = PeSpots::FirstEntry(s.root) + 8 * i;
        // 16 is the resource type number for version information.
        if (Get32(image, entry) == 16) s.typeEntry = entry;
    }
    EXPECT_NE(s.typeEntry, 0u);
    // The top bit of an entry's second field marks a subdirectory and is masked off; the remaining
    // bits are an offset from the resource root, not from the current directory.
    s.names = s.root + (Get32(image, s.typeEntry + 4) & 0x7FFFFFFF);
    s.languages = s.root + (Get32(image, PeSpots::FirstEntry(s.names) + 4) & 0x7FFFFFFF);
    // No mask here: at the language level the entry leads to a data entry, whose top bit is clear.
    s.dataEntry = s.root + Get32(image, PeSpots::FirstEntry(s.languages) + 4);
    // Unlike the directory offsets, the data entry holds a virtual address, so the section's own
    // address is subtracted first. With a section at 0x4000 and data at 0x4058, the version block
    // lies at root + 0x58.
    s.versionInfo = s.root + (Get32(image, s.dataEntry) - s.rsrcVirtualAddress);
    s.versionSize = Get32(image, s.dataEntry + 4);
    // The block has 6 bytes of lengths and type, then the 32-byte UTF-16 key with its terminator;
    // 38 is padded to 40, where the fixed part begins with its signature.
    EXPECT_EQ(Get32(image, s.versionInfo + 40), 0xFEEF04BDu);  // the locator itself is right
    return s;
}

const char* const VersionFixtures[] = {"version-3.1.4.27-pe32plus.exe", "version-1.4.0.0-pe32.exe"};

TEST(PeVersion, CutAnywhereBeforeTheVersionDataGivesNoVersion)
{
    for (const char* fixture : VersionFixtures) {
        SCOPED_TRACE(fixture);
        const auto image = ReadFixture(fixture);
        const auto spots = Locate(image);
        const auto whole = ReadPeFileVersion(View(image));
        // Without a version from the whole image, the comparisons for cuts would prove nothing.
        ASSERT_TRUE(whole);
        for (std::size_t length = 0; length < image.size(); ++length) {
            const auto cut = ReadPeFileVersion(View(image).first(length));
            // The boundary is the end of the full declared data size, not of the fixed part: a cut
            // that leaves the version numbers intact but shortens the block must still be refused.
            if (length < spots.versionInfo + spots.versionSize)
                ASSERT_EQ(cut, std::nullopt) << "cut at " << length;
            else
                ASSERT_EQ(cut, whole) << "cut at " << length;  // only padding is missing
        }
    }
}

TEST(PeVersion, MalformedImagesGiveNoVersionAndNeverReadOutOfBounds)
{
    using Mutation = std::function<void(ByteVector&, const PeSpots&)>;
    // Every row makes one kind of damage and gets the offsets of the intact image. The rows that
    // set a length to 60 fall short because the fixed part starts at 40 and takes 52 bytes, so 92
    // are needed.
    struct Case {
        const char* what;
        Mutation mutate;
        bool keepsVersion = false;  // the damage lies where the reader need not look
    };
    // clang-format off
    const Case cases[] = {
        {"e_lfanew past the end", [](ByteVector& b, const PeSpots&) { Put32(b, 0x3C, static_cast<std::uint32_t>(b.size())); }},
        {"e_lfanew at the last bytes", [](ByteVector& b, const PeSpots&) { Put32(b, 0x3C, static_cast<std::uint32_t>(b.size() - 2)); }},
        {"e_lfanew huge", [](ByteVector& b, const PeSpots&) { Put32(b, 0x3C, 0xFFFFFFFF); }},
        {"no PE signature", [](ByteVector& b, const PeSpots& s) { b[s.peHeader + 3] = std::byte{1}; }},
        {"unknown optional header magic", [](ByteVector& b, const PeSpots& s) { Put16(b, s.optionalHeader, 0x107); }},
        {"only two data directories", [](ByteVector& b, const PeSpots& s) { Put32(b, s.directoryCount, 2); }},
        {"optional header too short for the resource directory",
         [](ByteVector& b, const PeSpots& s) {
             // Leaves room for the 4-byte count, two whole directory entries (16 bytes) and the
             // first 4 bytes of the third: the resource directory's address fits but its size does
             // not.
             Put16(b, s.peHeader + 20, static_cast<std::uint32_t>(s.directoryCount - s.optionalHeader + 4 + 16 + 4));
         }},
        {"optional header size past the end", [](ByteVector& b, const PeSpots& s) { Put16(b, s.peHeader + 20, 0xFFFF); }},
        {"section table beyond the file", [](ByteVector& b, const PeSpots& s) { Put16(b, s.peHeader + 6, 0xFFFF); }},
        {"no sections", [](ByteVector& b, const PeSpots& s) { Put16(b, s.peHeader + 6, 0); }},
        {"resource directory address 0", [](ByteVector& b, const PeSpots& s) { Put32(b, s.directoryCount + 20, 0); }},
        {"resource directory size 0", [](ByteVector& b, const PeSpots& s) { Put32(b, s.directoryCount + 24, 0); }},
        {"resource address in no section", [](ByteVector& b, const PeSpots& s) { Put32(b, s.directoryCount + 20, 0x7FFF0000); }},
        {"resource section's data past the end",
         [](ByteVector& b, const PeSpots& s) { Put32(b, s.rsrcHeader + 20, static_cast<std::uint32_t>(b.size())); }},
        {"resource section's data huge offset", [](ByteVector& b, const PeSpots& s) { Put32(b, s.rsrcHeader + 20, 0xFFFFFF00); }},
        {"resource section cut to its first entries", [](ByteVector& b, const PeSpots& s) { Put32(b, s.rsrcHeader + 16, 0x20); }},
        {"type entry points at its own directory (loop)",
         [](ByteVector& b, const PeSpots& s) { Put32(b, s.typeEntry + 4, 0x80000000); }},
        {"name entry points at its own directory (loop)",
         [](ByteVector& b, const PeSpots& s) {
             // The offset is relative to the root, so the names directory's own offset with the
             // subdirectory bit set makes the entry lead back to itself.
             Put32(b, PeSpots::FirstEntry(s.names) + 4, 0x80000000 | static_cast<std::uint32_t>(s.names - s.root));
         }},
        {"language entry points back to the root (loop)",
         [](ByteVector& b, const PeSpots& s) { Put32(b, PeSpots::FirstEntry(s.languages) + 4, 0x80000000); }},
        {"type entry is a leaf", [](ByteVector& b, const PeSpots& s) { Put32(b, s.typeEntry + 4, Get32(b, s.typeEntry + 4) & 0x7FFFFFFF); }},
        {"type entry points past the section", [](ByteVector& b, const PeSpots& s) { Put32(b, s.typeEntry + 4, 0xFFFFFFF0); }},
        {"language entry points past the section", [](ByteVector& b, const PeSpots& s) { Put32(b, PeSpots::FirstEntry(s.languages) + 4, 0x7FFFFFF0); }},
        {"every root entry counted as named", [](ByteVector& b, const PeSpots& s) { Put16(b, s.root + 12, 0xFFFF); }},
        {"huge NumberOfIdEntries in every directory",
         [](ByteVector& b, const PeSpots& s) {
             // The genuine entries stay where they were and only the counts are overstated, so the
             // reader is expected to find the version still.
             for (const std::size_t directory : {s.root, s.names, s.languages}) Put16(b, directory + 14, 0xFFFF);
         },
         true},
        {"no name entries", [](ByteVector& b, const PeSpots& s) { Put32(b, s.names + 12, 0); }},
        {"no language entries", [](ByteVector& b, const PeSpots& s) { Put32(b, s.languages + 12, 0); }},
        {"data entry size past the end", [](ByteVector& b, const PeSpots& s) { Put32(b, s.dataEntry + 4, 0xFFFFFFFF); }},
        {"data entry size one past the section",
         [](ByteVector& b, const PeSpots& s) {
             // The data starts this far into the section, so raw size minus this is the largest
             // size that fits. With a raw size of 0x400 and data at 0x58, 0x3A8 fits and 0x3A9 is
             // one too many.
             const std::uint32_t into = Get32(b, s.dataEntry) - s.rsrcVirtualAddress;
             Put32(b, s.dataEntry + 4, s.rsrcRawSize - into + 1);
         }},
        {"data entry address past the section",
         [](ByteVector& b, const PeSpots& s) { Put32(b, s.dataEntry, s.rsrcVirtualAddress + s.rsrcRawSize); }},
        {"data entry address huge", [](ByteVector& b, const PeSpots& s) { Put32(b, s.dataEntry, 0xFFFFFFFF); }},
        {"data too small for the fixed part", [](ByteVector& b, const PeSpots& s) { Put32(b, s.dataEntry + 4, 60); }},
        {"block length beyond the data", [](ByteVector& b, const PeSpots& s) { Put16(b, s.versionInfo, 0xFFFF); }},
        {"block length too small for the fixed part", [](ByteVector& b, const PeSpots& s) { Put16(b, s.versionInfo, 60); }},
        {"no fixed part (value length 0)", [](ByteVector& b, const PeSpots& s) { Put16(b, s.versionInfo + 2, 0); }},
        {"wrong key", [](ByteVector& b, const PeSpots& s) { Put16(b, s.versionInfo + 6, 'W'); }},
        {"fixed-info signature wrong", [](ByteVector& b, const PeSpots& s) { Put32(b, s.versionInfo + 40, 0xFEEF04BE); }},
    };
    // clang-format on
    for (const char* fixture : VersionFixtures) {
        const auto good = ReadFixture(fixture);
        const auto spots = Locate(good);
        const auto genuine = ReadPeFileVersion(View(good));
        // A fixture that gave no version to begin with would make nearly every row pass without
        // testing anything.
        ASSERT_TRUE(genuine);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fixture) + ": " + c.what);
            // A new copy per row keeps one row's damage out of the next.
            auto image = good;
            c.mutate(image, spots);
            ASSERT_NE(image, good);  // the mutation really changed something
            // An exact-size copy, so that AddressSanitizer sees any read past the end.
            const ByteVector exact(image.begin(), image.end());
            EXPECT_EQ(ReadPeFileVersion(View(exact)), c.keepsVersion ? genuine : std::nullopt);
        }
    }
}

}  // namespace
