/*
 * Checks how a four-part version is read from a program's bytes or from a file on disk and turned
 * into text for the settings. The leading magic bytes decide between the PE and the ELF reader,
 * and nullopt means that no version was found. The text leaves out a build of zero, and
 * TakeVersionOfFile() stores it in Settings, falling back to 0.0.0 for files that give no version.
 */
#include "fileversion/file_version.h"

#include "fixture_bytes.h"
#include "scratch_folder.h"
#include "settings/settings.h"
#include "settings/settings_intake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

// The span only borrows the bytes, so the vector must outlive every use of it.
std::span<const std::byte> View(const ByteVector& bytes)
{
    return bytes;
}

// Copies the characters without a terminating zero, so Text("MZ") is exactly two bytes long.
ByteVector Text(std::string_view text)
{
    ByteVector bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
}

TEST(ReadFileVersion, ChoosesTheReaderByMagic)
{
    const auto pe = ReadFixture("version-3.1.4.27-pe32plus.exe");
    const auto elf = ReadFixture("note-5.6.7.8-elf32-msb");
    EXPECT_EQ(ReadFileVersion(View(pe)), (FileVersion{3, 1, 4, 27}));
    EXPECT_EQ(ReadFileVersion(View(elf)), (FileVersion{5, 6, 7, 8}));

    // One magic byte is changed in each copy and the rest stays intact, so a reader that skipped
    // the magic would still find the version.
    auto peWithoutMagic = pe;
    peWithoutMagic[1] = std::byte{'z'};
    auto elfWithoutMagic = elf;
    elfWithoutMagic[3] = std::byte{'f'};
    // The short inputs end within or right after the magic, where any further header field would
    // lie out of bounds. The literals are split after \x7f because the E that follows would be
    // taken as another hex digit.
    for (const ByteVector& bytes : {peWithoutMagic, elfWithoutMagic, Text(""), Text("M"), Text("MZ"),
                                    Text("\x7f"
                                         "EL"),
                                    Text("\x7f"
                                         "ELF"),
                                    Text("#!/bin/sh\necho 1.2.3.4\n")}) {
        EXPECT_EQ(ReadFileVersion(View(bytes)), std::nullopt);
    }
}

TEST(FormatFileVersion, ShowsTheBuildOnlyWhenItIsNotZero)
{
    // text pairs the plain form with the display form, which is empty for a zero build. Only the
    // fourth part is ever dropped: {10, 0, 7, 0} keeps its middle zero and gives "10.0.7".
    struct Case {
        FileVersion version;
        FileVersionText text;
    };
    // clang-format off
    const Case cases[] = {
        {{3, 1, 4, 27}, {"3.1.4.27", "3.1.4 (build 27)"}},
        {{1, 4, 0, 0}, {"1.4.0", ""}},
        {{0, 0, 0, 0}, {"0.0.0", ""}},
        {{0, 0, 0, 1}, {"0.0.0.1", "0.0.0 (build 1)"}},
        {{65535, 65534, 65533, 65532}, {"65535.65534.65533.65532", "65535.65534.65533 (build 65532)"}},
        {{10, 0, 7, 0}, {"10.0.7", ""}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(FormatFileVersion(c.version), c.text) << c.text.Text;
}

class FileOnDisk : public ::testing::Test {
protected:
    ScratchFolder scratch{"quilvern-fileversion"};
    Settings settings;
};

TEST_F(FileOnDisk, ReadsOnlyRegularFilesOfSaneSize)
{
    EXPECT_EQ(ReadFileVersionOfFile(FixturePath("version-1.4.0.0-pe32.exe")), (FileVersion{1, 4, 0, 0}));
    EXPECT_EQ(ReadFileVersionOfFile(scratch.File("missing.exe")), std::nullopt);
    EXPECT_EQ(ReadFileVersionOfFile(""), std::nullopt);
    EXPECT_EQ(ReadFileVersionOfFile(scratch.Path()), std::nullopt);  // a folder

    const std::string empty = scratch.File("empty.exe");
    WriteBytes(empty, {});
    EXPECT_EQ(ReadFileVersionOfFile(empty), std::nullopt);

    // A named pipe with no writer: opening it normally would wait forever.
    const std::string pipe = scratch.File("pipe.exe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A reader that blocked on the pipe would hang the test here instead of failing it.
    EXPECT_EQ(ReadFileVersionOfFile(pipe), std::nullopt);

    // A real version resource at the start of a file larger than 256 MiB
    // (sparse, so it costs no disk): refused without being read.
    const std::string huge = scratch.File("huge.exe");
    WriteBytes(huge, ReadFixture("version-1.4.0.0-pe32.exe"));
    fs::resize_file(huge, 256ull * 1024 * 1024 + 1);
    EXPECT_EQ(ReadFileVersionOfFile(huge), std::nullopt);
}

TEST_F(FileOnDisk, VersionTextShowsTheBuildOnlyWhenItIsNotZero)
{
    struct Case {
        std::string path;
        std::string text;
        std::string display;  // "untouched" when VersionDisplay must keep its old value
    };
    // clang-format off
    const Case cases[] = {
        {FixturePath("version-3.1.4.27-pe32plus.exe"), "3.1.4.27", "3.1.4 (build 27)"},
        {FixturePath("version-max-pe32.exe"), "65535.65534.65533.65532", "65535.65534.65533 (build 65532)"},
        {NOTED_PROGRAM, "3.1.4.27", "3.1.4 (build 27)"},
        {FixturePath("version-1.4.0.0-pe32.exe"), "1.4.0", "untouched"},
        {FixturePath("note-2.7.1-elf32-lsb"), "2.7.1", "untouched"},
        {FixturePath("no-version-resource-pe32plus.exe"), "0.0.0", "untouched"},
        {FixturePath("no-resources-pe32plus.exe"), "0.0.0", "untouched"},
        {PLAIN_PROGRAM, "0.0.0", "untouched"},
        {FixturePath("missing.exe"), "0.0.0", "untouched"},
        {QUILVERN_TEST_DATA "/CMakeLists.txt", "0.0.0", "untouched"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // settings is shared by all rounds, so without this reset the display text of an earlier
        // row would linger. The marker also tells a value left alone from one set to empty.
        settings.VersionDisplay = "untouched";
        TakeVersionOfFile(c.path, settings);
        // Version is written in every case; a file without a version gets the same "0.0.0" as a
        // version of four zeros.
        EXPECT_EQ(settings.Version, c.text);
        EXPECT_EQ(settings.VersionDisplay, c.display);
    }
}

}  // namespace
