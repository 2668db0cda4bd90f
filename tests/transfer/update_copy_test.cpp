#include "transfer/update_copy.h"

#include "files/chosen_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

using namespace quilvern;

namespace {

namespace fs = std::filesystem;

// A name that leaves the folder, and a hidden one: from a download address
// ending in "/.bashrc", Next, Next, Enter in a home without ~/Desktop would
// replace the user's shell start-up file.
TEST(IsSafeUpdateFileName, RejectsNamesThatLeaveTheFolderOrAreHidden)
{
    // The last name is built with its length, 10, because a plain literal would end at the NUL and
    // be tested as the harmless "setup".
    const std::string unsafe[] = {"",
                                  ".",
                                  "..",
                                  "...",
                                  ".bashrc",
                                  ".profile",
                                  ".ssh",
                                  ".hidden.zip",
                                  "../setup.exe",
                                  "sub/setup.exe",
                                  "/etc/passwd",
                                  "dir/",
                                  "..\\x.exe",
                                  "a\\b.exe",
                                  std::string("setup\0.exe", 10)};
    for (const auto& name : unsafe) EXPECT_FALSE(IsSafeUpdateFileName(name)) << '"' << name << '"';

    // Two dots are refused only where they lead the name, so "a..b.zip" passes. Spaces, a trailing
    // dot, UTF-8 bytes, a colon and a leading dash are accepted too.
    const std::string safe[] = {"setup.exe",
                                "a..b.zip",
                                "setup.exe.",
                                "name with spaces.zip",
                                "\xc3\xbc"
                                "pdate.exe",
                                "-v:1.0"};
    for (const auto& name : safe) EXPECT_TRUE(IsSafeUpdateFileName(name)) << '"' << name << '"';
}

class CopyUpdateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(scratch.File("temp"));
        fs::create_directory(scratch.File("save"));
        WriteWholeFile(tempFolder + "setup.exe", "new update bytes");
    }

    // Has to be declared before the two folder names, since members are initialised in order and
    // both are built from it. tempFolder ends in a slash and saveFolder does not, which is why the
    // tests add one only to the latter.
    ScratchFolder scratch;
    std::string tempFolder = scratch.File("temp") + "/";
    std::string saveFolder = scratch.File("save");
};

TEST_F(CopyUpdateFileTest, ReplacesAnOlderCopyAndKeepsTheSource)
{
    // Longer than the new content, so bytes left over from the old file would show in the
    // comparison.
    WriteWholeFile(saveFolder + "/setup.exe", "an older and much longer update file");
    ASSERT_TRUE(CopyUpdateFile(tempFolder, saveFolder, "setup.exe"));
    EXPECT_EQ(ReadWholeFile(saveFolder + "/setup.exe"), "new update bytes");
    EXPECT_EQ(ReadWholeFile(tempFolder + "setup.exe"), "new update bytes");
}

TEST_F(CopyUpdateFileTest, FolderThatAlreadyEndsInASlash)
{
    ASSERT_TRUE(CopyUpdateFile(tempFolder, saveFolder + "/", "setup.exe"));
    EXPECT_EQ(ReadWholeFile(saveFolder + "/setup.exe"), "new update bytes");
}

TEST_F(CopyUpdateFileTest, FailuresReportFalse)
{
    WriteWholeFile(scratch.File("plain-file"), "x");
    fs::create_directory(saveFolder + "/folder.exe");
    // Anything but a file or a link stays as it is: choosing /dev as root
    // must not turn /dev/null into a file.
    ASSERT_EQ(::mkfifo((saveFolder + "/pipe.exe").c_str(), 0600), 0);
    const bool device = ::mknod((saveFolder + "/device.exe").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    // The sources exist for these three names, so a failure comes from what stands at the
    // destination and not from a missing source.
    for (const std::string name : {"folder.exe", "device.exe", "pipe.exe"}) WriteWholeFile(tempFolder + name, "bytes");
    // In the last case the save folder is the temporary folder itself, without its trailing slash.
    // Opening the destination for truncation would empty the source there, which the later check
    // of the source's bytes would reveal.
    struct Case {
        const char* label;
        std::string save;
        std::string name;
    };
    // clang-format off
    const Case cases[] = {
        {"save folder missing", scratch.File("no-such-folder"), "setup.exe"},
        {"save folder is a file", scratch.File("plain-file"), "setup.exe"},
        {"source missing", saveFolder, "not-downloaded.exe"},
        {"destination is a folder", saveFolder, "folder.exe"},
        {"destination is a device", saveFolder, "device.exe"},
        {"destination is a pipe", saveFolder, "pipe.exe"},
        {"source and destination are one file", scratch.File("temp"), "setup.exe"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.name == "device.exe" && !device) continue;  // mknod needs root
        EXPECT_FALSE(CopyUpdateFile(tempFolder, c.save, c.name));
    }
    // A missing source must not leave an empty file behind under its name.
    EXPECT_FALSE(fs::exists(saveFolder + "/not-downloaded.exe"));
    EXPECT_EQ(ReadWholeFile(tempFolder + "setup.exe"), "new update bytes");
    EXPECT_TRUE(fs::is_fifo(saveFolder + "/pipe.exe"));
    if (device) {
        EXPECT_TRUE(fs::is_character_file(saveFolder + "/device.exe"));
    }
    for (const auto& entry : fs::directory_iterator(saveFolder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".quilvern-")) << "a temporary stayed";
}

// Names up to the system's 255 bytes are copied (the temporary's name does
// not grow with the name).
TEST_F(CopyUpdateFileTest, LongestNamesAreCopied)
{
    // 254 letters plus one make exactly 255 bytes, so a temporary named after the file with
    // anything added would be too long to create.
    const std::string name = std::string(254, 'n') + "e";
    WriteWholeFile(tempFolder + name, "long-named bytes");
    ASSERT_TRUE(CopyUpdateFile(tempFolder, saveFolder, name));
    EXPECT_EQ(ReadWholeFile(saveFolder + "/" + name), "long-named bytes");
}

TEST_F(CopyUpdateFileTest, ReadOnlyFolderFails)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it. Full rights come back before the checks, so the scratch folder can be cleared
    // whatever the copy left there.
    fs::permissions(saveFolder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CopyUpdateFile(tempFolder, saveFolder, "setup.exe"));
    fs::permissions(saveFolder, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(saveFolder + "/setup.exe"));
}

TEST_F(CopyUpdateFileTest, UnsafeNameCopiesNothing)
{
    // Both sides of the path exist, so only the name check can stop the copy.
    fs::create_directory(tempFolder + "sub");
    fs::create_directory(saveFolder + "/sub");
    WriteWholeFile(tempFolder + "sub/setup.exe", "bytes");
    EXPECT_FALSE(CopyUpdateFile(tempFolder, saveFolder, "sub/setup.exe"));
    EXPECT_FALSE(fs::exists(saveFolder + "/sub/setup.exe"));
    EXPECT_FALSE(CopyUpdateFile(tempFolder, saveFolder + "/sub", "../setup.exe"));
    // From save/sub, "../setup.exe" resolves to save/setup.exe, so this is where a copy that left
    // its folder would land.
    EXPECT_FALSE(fs::exists(saveFolder + "/setup.exe"));
}

TEST_F(CopyUpdateFileTest, LinkUnderTheNameIsReplacedNotWrittenThrough)
{
    const std::string victim = scratch.Write("victim.txt", "the user's own file");
    fs::create_symlink(victim, saveFolder + "/setup.exe");
    ASSERT_TRUE(CopyUpdateFile(tempFolder, saveFolder, "setup.exe"));
    // symlink_status looks at the entry itself, whereas status would follow a link and describe
    // its target.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(saveFolder + "/setup.exe")));
    EXPECT_EQ(ReadWholeFile(saveFolder + "/setup.exe"), "new update bytes");
    EXPECT_EQ(ReadWholeFile(victim), "the user's own file");
}

// The folder open from the moment it was chosen: renamed and replaced by a
// link to another folder afterwards, it still takes the copy, and the
// link's target keeps its file. A chosen path that is itself a link (with
// or without a trailing "/") is not opened.
TEST_F(CopyUpdateFileTest, TheOpenFolderTakesTheCopyWhateverItsPathBecomes)
{
    const std::string elsewhere = scratch.File("elsewhere");
    fs::create_directory(elsewhere);
    WriteWholeFile(elsewhere + "/setup.exe", "the user's own file");
    const FileDescriptor folder = OpenChosenFolder(saveFolder);
    ASSERT_TRUE(folder.Valid());
    fs::rename(saveFolder, scratch.File("moved"));
    fs::create_directory_symlink(elsewhere, saveFolder);
    ASSERT_TRUE(CopyUpdateFile(tempFolder, folder.Get(), "setup.exe"));
    EXPECT_EQ(ReadWholeFile(scratch.File("moved") + "/setup.exe"), "new update bytes");
    EXPECT_EQ(ReadWholeFile(elsewhere + "/setup.exe"), "the user's own file");

    for (const std::string& link : {saveFolder, saveFolder + "/", saveFolder + "//"}) {
        EXPECT_FALSE(OpenChosenFolder(link).Valid()) << link;
        EXPECT_FALSE(CopyUpdateFile(tempFolder, link, "setup.exe")) << link;
    }
    EXPECT_EQ(ReadWholeFile(elsewhere + "/setup.exe"), "the user's own file");
    EXPECT_TRUE(OpenChosenFolder("/").Valid());
}

TEST_F(CopyUpdateFileTest, CopyIsANewFileAndLeavesNoTemporary)
{
    // A fixed mask makes the expected mode independent of the caller's. It is put back before the
    // first assertion, so a failure does not leave the changed mask to later tests.
    const mode_t old = ::umask(022);
    const bool copied = CopyUpdateFile(tempFolder, saveFolder, "setup.exe");
    ::umask(old);
    ASSERT_TRUE(copied);
    struct stat info {};
    ASSERT_EQ(::stat((saveFolder + "/setup.exe").c_str(), &info), 0);
    // 0666 without the mask's 022 is 0644, the mode of an ordinary new file. A temporary made by
    // mkstemp starts as 0600, and a rename alone would keep that.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(saveFolder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"setup.exe"});
}

// A copy that does not fit must leave the file already there whole: the
// new one is written beside it and renamed over it only when complete.
TEST_F(CopyUpdateFileTest, FullFolderKeepsTheOldFileWhole)
{
    const std::string small = scratch.File("small");
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    // Unmounts on any way out of the test, including a failed ASSERT. It runs before the fixture's
    // scratch folder is removed, so the mount is gone by then; MNT_DETACH works even while
    // something still has it open.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};

    // The old file takes 300 KiB of the 512 KiB, and the 1 MiB update would not fit even into an
    // empty folder, so the copy has to run out of space.
    const std::string oldBytes(300 * 1024, 'o');
    WriteWholeFile(small + "/upd.bin", oldBytes);
    std::string update(1024 * 1024, '\0');
    // The pattern repeats only every 251 bytes, which does not divide a power-of-two block size,
    // so a shifted or repeated block would not pass for the right one.
    for (std::size_t i = 0; i < update.size(); ++i) update[i] = static_cast<char>(i * 7 % 251);
    WriteWholeFile(tempFolder + "upd.bin", update);

    EXPECT_FALSE(CopyUpdateFile(tempFolder, small, "upd.bin"));
    EXPECT_EQ(ReadWholeFile(small + "/upd.bin"), oldBytes);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(small)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"upd.bin"});  // the temporary is gone

    // One that fits replaces it.
    WriteWholeFile(tempFolder + "upd.bin", update.substr(0, 100 * 1024));
    // The new 100 KiB and the old 300 KiB fit side by side in 512 KiB, which a copy needs when it
    // keeps the old file until the new one is complete.
    ASSERT_TRUE(CopyUpdateFile(tempFolder, small, "upd.bin"));
    EXPECT_EQ(ReadWholeFile(small + "/upd.bin"), update.substr(0, 100 * 1024));
}

// The same on one file system, where the kernel copies: a copy it cuts
// short for want of space must fail too, not leave a partial file in place
// of the old one.
TEST_F(CopyUpdateFileTest, FullFolderKeepsTheOldFileWholeWhenTheKernelCopies)
{
    const std::string small = scratch.File("small");
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    fs::create_directory(small + "/temp");
    fs::create_directory(small + "/save");

    const std::string oldBytes(200 * 1024, 'o');
    WriteWholeFile(small + "/save/upd.bin", oldBytes);
    std::string update(600 * 1024, '\0');
    for (std::size_t i = 0; i < update.size(); ++i) update[i] = static_cast<char>(i * 7 % 251);
    WriteWholeFile(small + "/temp/upd.bin", update);

    EXPECT_FALSE(CopyUpdateFile(small + "/temp/", small + "/save", "upd.bin"));
    EXPECT_EQ(ReadWholeFile(small + "/save/upd.bin"), oldBytes);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(small + "/save")) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"upd.bin"});  // the temporary is gone
}

}  // namespace
