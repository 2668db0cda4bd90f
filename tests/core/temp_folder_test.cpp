/*
 * Checks which folder GetTempFolder picks from a system temp path and the path of the wizard's
 * program. A private folder named after the user id is made under the temp path, and accepted
 * again on later calls. When the temp path is empty or unusable, or the private name is already
 * taken by a link or an open folder, the program's own folder is the answer.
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
    // The user id in the name keeps the users of one shared temp path apart.
    std::string Private() const { return base + "/quilvern-" + std::to_string(geteuid()); }
    ScratchFolder scratch{"quilvern-test"};
    // Read from scratch, so it has to be declared after it.
    const std::string base = scratch.Path();
};

TEST_F(TempFolder, MakesAPrivateSubfolderEndingInASeparator)
{
    const std::string folder = GetTempFolder(base, "/opt/app/quilvern");
    EXPECT_EQ(folder, Private() + "/");
    struct stat info {};
    ASSERT_EQ(stat(Private().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking again accepts the folder made before.
    EXPECT_EQ(GetTempFolder(base + "/", "/opt/app/quilvern"), folder);
}

TEST_F(TempFolder, WithoutASystemPathFilesGoToTheWizardsFolder)
{
    EXPECT_EQ(GetTempFolder("", "/opt/app/quilvern"), "/opt/app/");
}

TEST_F(TempFolder, RefusesAFolderOthersCouldHaveTamperedWith)
{
    // A link planted under the fixed name, and a folder open to others.
    fs::create_directory(base + "/elsewhere");
    fs::create_directory_symlink(base + "/elsewhere", Private());
    // The link leads to a real folder, so a check that follows links would accept it.
    EXPECT_EQ(GetTempFolder(base, "/opt/app/quilvern"), "/opt/app/");
    fs::remove(Private());
    ASSERT_EQ(mkdir(Private().c_str(), 0777), 0);
    // Sets the open mode past the umask, which mkdir obeys; otherwise the folder might not be
    // writable by others.
    chmod(Private().c_str(), 0777);
    EXPECT_EQ(GetTempFolder(base, "/opt/app/quilvern"), "/opt/app/");
}

TEST_F(TempFolder, AnUnusableSystemPathFallsBack)
{
    EXPECT_EQ(GetTempFolder(base + "/missing/deeper", "/opt/app/quilvern"), "/opt/app/");
}

}  // namespace
