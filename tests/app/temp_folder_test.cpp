/*
 * Checks where GetTempFolder puts the wizard's files, given a system temp path and the path of the
 * wizard's program. The normal answer is a folder under the temp path, named after the user id and
 * closed to others. If something unfit stands under that name, a fresh folder with a longer name
 * is made beside it. Only when the temp path is empty or unusable does the program's own folder
 * serve.
 */
#include "temp_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    // The fixed name the function tries first, such as base + "/quilvern-1000" for user id 1000.
    std::string Private() const { return base + "/quilvern-" + std::to_string(geteuid()); }
    ScratchFolder scratch{"quilvern-test"};
    // Must stay below scratch, since members are set up in the order they are declared.
    const std::string base = scratch.Path();
};

TEST_F(TempFolder, MakesAPrivateSubfolderEndingInASeparator)
{
    const std::string folder = GetTempFolder(base, "/opt/app/quilvern");
    EXPECT_EQ(folder, Private() + "/");
    struct stat info {};
    ASSERT_EQ(stat(Private().c_str(), &info), 0);
    // The mask leaves the permission bits and drops the file type.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking again accepts the folder made before.
    EXPECT_EQ(GetTempFolder(base + "/", "/opt/app/quilvern"), folder);
}

TEST_F(TempFolder, WithoutASystemPathFilesGoToTheWizardsFolder)
{
    EXPECT_EQ(GetTempFolder("", "/opt/app/quilvern"), "/opt/app/");
}

// A fresh private folder beside the fixed name: never the planted one, and
// never the wizard's own folder.
void ExpectFreshPrivateFolder(const std::string& folder, const std::string& fixedName)
{
    // The "-" after the fixed name is what tells a fresh folder from the refused one.
    ASSERT_EQ(folder.rfind(fixedName + "-", 0), 0u) << folder;
    ASSERT_EQ(folder.back(), '/');
    struct stat info {};
    // lstat does not follow a link, but a trailing slash would make it do so. The slash is
    // therefore cut off first.
    ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
}

TEST_F(TempFolder, RefusesAFolderOthersCouldHaveTamperedWith)
{
    // A link planted under the fixed name, and a folder open to others.
    fs::create_directory(base + "/elsewhere");
    fs::create_directory_symlink(base + "/elsewhere", Private());
    const std::string first = GetTempFolder(base, "/opt/app/quilvern");
    ExpectFreshPrivateFolder(first, Private());
    // Nothing may have been written through the link.
    EXPECT_TRUE(fs::is_empty(base + "/elsewhere"));
    // Removes the link itself and not the folder it points to.
    fs::remove(Private());
    ASSERT_EQ(mkdir(Private().c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, for instance to 0755 with 022, so the open mode is set
    // again here.
    chmod(Private().c_str(), 0777);
    const std::string second = GetTempFolder(base, "/opt/app/quilvern");
    ExpectFreshPrivateFolder(second, Private());
    EXPECT_NE(second, Private() + "/");
}

// The parent of this path is missing as well, and the wizard does not create it.
TEST_F(TempFolder, AnUnusableSystemPathFallsBack)
{
    EXPECT_EQ(GetTempFolder(base + "/missing/deeper", "/opt/app/quilvern"), "/opt/app/");
}

}  // namespace
