/*
 * Checks the per-user store of small texts, which keeps one file for each pair of kind and address
 * below the user's state or cache folder. The file begins with its address on a line of its own
 * and the content follows, so a read can tell whether the file belongs to the address asked for. A
 * write returns an empty string on success and a reason otherwise; a read reports Found. Several
 * cases write an entry, change the file or folder directly, and then check what the next read and
 * write make of it.
 */
#include "files/user_store.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

// lstat gives the mode of a link itself, not of its target. The mask 07777 keeps the set-id and
// sticky bits too, so a result of 0700 also means that none of those is set.
int ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<int>(info.st_mode & 07777);
}

// Bypasses the store. A new file gets whatever mode the umask leaves, which is why entries planted
// this way are set to 0600 afterwards.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class UserStoreTest : public ::testing::Test {
protected:
    ScratchFolder scratch{"quilvern-user-store"};
    // Neither "state" nor "quilvern" exists at first, so the first write has to create both
    // levels.
    const std::string folder = scratch.Path() + "/state/quilvern";
    const std::string address = "https://example.org/pad.xml";
    std::string EntryPath(const std::string& forAddress) const
    {
        return folder + "/" + UserEntryName("skipped-version", forAddress);
    }
};

TEST(UserStoreFolder, FollowsTheXdgVariableOnlyWhenAbsolute)
{
    struct Case {
        UserStore store;
        std::string home, xdg, folder;
    };
    // An absolute xdg wins even without a home. Otherwise an absolute home gives the default path,
    // and with neither the result is empty: home "" with xdg "cache" yields "".
    const Case cases[] = {
        {UserStore::State, "/home/ann", "", "/home/ann/.local/state/quilvern"},
        {UserStore::Cache, "/home/ann", "", "/home/ann/.cache/quilvern"},
        {UserStore::State, "/home/ann", "/var/state", "/var/state/quilvern"},
        {UserStore::Cache, "/home/ann", "/var/cache/ann", "/var/cache/ann/quilvern"},
        {UserStore::State, "/home/ann", "relative/state", "/home/ann/.local/state/quilvern"},
        {UserStore::Cache, "", "cache", ""},
        {UserStore::State, "relative-home", "", ""},
        {UserStore::State, "", "/abs", "/abs/quilvern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home + " | " + c.xdg);
        EXPECT_EQ(UserStoreFolder(c.store, c.home, c.xdg), c.folder);
    }
}

TEST_F(UserStoreTest, AnEntryWrittenIsReadBackAndKeptPrivate)
{
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address, 64).Found);
    ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "2.1.0\n"), "");
    const UserEntry entry = ReadUserEntry(folder, "skipped-version", address, 64);
    EXPECT_TRUE(entry.Found);
    // The line end belongs to the content and comes back untrimmed.
    EXPECT_EQ(entry.Content, "2.1.0\n");
    EXPECT_EQ(ModeOf(folder), 0700);
    EXPECT_EQ(ModeOf(scratch.Path() + "/state"), 0700);
    EXPECT_EQ(ModeOf(EntryPath(address)), 0600);
    // Another kind or another address is another entry.
    EXPECT_FALSE(ReadUserEntry(folder, "pad-signature-time", address, 64).Found);
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address + "?", 64).Found);
    // A new write replaces the old one whole, and leaves no temporary.
    ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "2.2"), "");
    EXPECT_EQ(ReadUserEntry(folder, "skipped-version", address, 64).Content, "2.2");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(UserStoreTest, DamagedOversizedOrOtherEntriesReadAsNoneAndAreReplaced)
{
    const std::string other = "https://example.org/other.xml";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no address line", "2.1.0"},
        {"another address under this name", other + "\n2.1.0"},
        {"the address without its line end", address},
        {"larger than the cap", address + "\n" + std::string(65, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from a valid entry and the mode is set to 0600 after the change, so
        // only the altered text can cause the refusal. The last case holds 65 bytes of content
        // against a cap of 64.
        ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "old"), "");
        WriteText(EntryPath(address), c.text);
        ::chmod(EntryPath(address).c_str(), 0600);
        const UserEntry entry = ReadUserEntry(folder, "skipped-version", address, 64);
        EXPECT_FALSE(entry.Found);
        EXPECT_NE(entry.Why, "");
        // A damaged file must not block its name: the next write succeeds and its content can be
        // read.
        ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "new"), "");
        EXPECT_EQ(ReadUserEntry(folder, "skipped-version", address, 64).Content, "new");
    }
}

TEST_F(UserStoreTest, EntriesOthersCouldReachAreNotTrusted)
{
    ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "2.1.0"), "");
    // An entry others may write.
    ::chmod(EntryPath(address).c_str(), 0666);
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address, 64).Found);
    // A link in the entry's place is neither read nor written through.
    const std::string target = scratch.Path() + "/target";
    // The target is a well-formed entry for this address with a private mode, so being reached
    // through a link is the only ground for refusing it.
    WriteText(target, address + "\nplanted");
    ::chmod(target.c_str(), 0600);
    fs::remove(EntryPath(address));
    fs::create_symlink(target, EntryPath(address));
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address, 64).Found);
    ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "2.2"), "");
    EXPECT_FALSE(fs::is_symlink(EntryPath(address)));
    std::ifstream planted(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), address + "\nplanted");
    // A folder others may enter is not used at all.
    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address, 64).Found);
    EXPECT_NE(WriteUserEntry(folder, "skipped-version", address, "2.3"), "");
    ::chmod(folder.c_str(), 0700);
    // With the mode restored the earlier entry is back, which shows that the refused write of
    // "2.3" changed nothing.
    EXPECT_EQ(ReadUserEntry(folder, "skipped-version", address, 64).Content, "2.2");
    // Nor a link to a private folder.
    const std::string linked = scratch.Path() + "/linked";
    fs::create_symlink(folder, linked);
    EXPECT_FALSE(ReadUserEntry(linked, "skipped-version", address, 64).Found);
    EXPECT_NE(WriteUserEntry(linked, "skipped-version", address, "2.4"), "");
}

TEST_F(UserStoreTest, AFolderThatCannotBeMadeFailsTheWriteOnlyWithItsReason)
{
    // A plain file in the path stops the folder from being made even for root, which missing
    // permissions would not.
    WriteText(scratch.Path() + "/state", "a file where the folder would be");
    EXPECT_NE(WriteUserEntry(folder, "skipped-version", address, "2.1.0"), "");
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address, 64).Found);
    // UserStoreFolder() gives an empty folder when it finds no absolute path, so a write to it
    // must fail with a reason.
    EXPECT_NE(WriteUserEntry("", "skipped-version", address, "2.1.0"), "");
}

TEST_F(UserStoreTest, AnotherUsersEntryIsNotTrusted)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    ASSERT_EQ(WriteUserEntry(folder, "skipped-version", address, "2.1.0"), "");
    // The mode stays 0600 and root can read the file anyway, so only the owner can make the read
    // fail.
    ASSERT_EQ(::chown(EntryPath(address).c_str(), 12345, 12345), 0);
    EXPECT_FALSE(ReadUserEntry(folder, "skipped-version", address, 64).Found);
    ASSERT_EQ(::chown(folder.c_str(), 12345, 12345), 0);
    EXPECT_NE(WriteUserEntry(folder, "skipped-version", address, "2.2"), "");
}

}  // namespace
