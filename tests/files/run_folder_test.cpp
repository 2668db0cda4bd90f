#include "files/run_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class RunFolderTest : public ::testing::Test {
protected:
    // Sets the folder's change time `age` into the past.
    static void Age(const std::string& path, std::chrono::seconds age)
    {
        const timespec then{std::time(nullptr) - static_cast<std::time_t>(age.count()), 0};
        const timespec times[2] = {then, then};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
    std::string MakeFolder(const std::string& name) const
    {
        const std::string path = scratch.File(name);
        fs::create_directory(path);
        WriteWholeFile(path + "/quilvern.xml", "<pad/>");
        return path;
    }

    ScratchFolder scratch{"quilvern-runfolder"};
    const std::string privateFolder = scratch.Folder();
    ScratchFolder outside{"quilvern-runfolder-outside"};
};

TEST_F(RunFolderTest, EachRunHasItsOwnPrivateFolderRemovedWithEverythingInIt)
{
    const std::string target = outside.Write("keep.txt", "not ours");
    std::string firstPath;
    {
        RunFolder first(privateFolder);
        RunFolder second(privateFolder);
        firstPath = first.Path();
        ASSERT_EQ(firstPath.rfind(privateFolder + "run-", 0), 0u) << firstPath;
        ASSERT_EQ(firstPath.back(), '/');
        EXPECT_NE(first.Path(), second.Path());
        struct stat info {};
        ASSERT_EQ(lstat(firstPath.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        WriteWholeFile(firstPath + "quilvern.xml", "<pad/>");
        WriteWholeFile(firstPath + "update.zip.part", std::string(100000, 'u'));
        fs::create_directories(firstPath + "inner/deeper");
        WriteWholeFile(firstPath + "inner/deeper/file", "x");
        fs::create_symlink(target, firstPath + "link-to-file");
        fs::create_directory_symlink(outside.Path(), firstPath + "link-to-folder");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(firstPath.substr(0, firstPath.size() - 1))));
    EXPECT_EQ(ReadWholeFile(target), "not ours") << "a link inside was followed";
    EXPECT_TRUE(fs::is_empty(privateFolder)) << "the second run's folder stayed";
}

TEST_F(RunFolderTest, WithoutAPrivateFolderThereIsNoRunFolder)
{
    EXPECT_EQ(RunFolder("").Path(), "");
    EXPECT_EQ(RunFolder(scratch.Folder() + "missing/").Path(), "");
}

TEST_F(RunFolderTest, OnlyDayOldRunFoldersOfDeadRunsAreRemoved)
{
    const std::string dead = MakeFolder("run-Ab3dE9");
    Age(dead, 25h);
    const std::string recent = MakeFolder("run-Zx81q0");
    Age(recent, 23h);
    // Not named like ours: someone else's, left alone however old.
    const std::string others[] = {MakeFolder("run-abc"), MakeFolder("run-abcdefg"), MakeFolder("keep-Ab3dE9"),
                                  MakeFolder("run-ab.de9")};
    for (const auto& other : others) Age(other, 48h);
    // A link named like a run folder is not followed into its target.
    fs::create_directory_symlink(outside.Path(), scratch.File("run-L1nk00"));
    WriteWholeFile(outside.File("precious"), "x");
    Age(scratch.File("run-L1nk00"), 48h);
    // A live run's folder, however long its window has been open.
    RunFolder live(privateFolder);
    const std::string livePath = live.Path().substr(0, live.Path().size() - 1);
    WriteWholeFile(livePath + "/update.zip", "downloading");
    Age(livePath, 48h);

    RemoveStaleRunFolders(privateFolder, StaleRunFolderAge);

    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(recent + "/quilvern.xml"));
    for (const auto& other : others) EXPECT_TRUE(fs::exists(other + "/quilvern.xml")) << other;
    EXPECT_TRUE(fs::is_symlink(scratch.File("run-L1nk00")));
    EXPECT_TRUE(fs::exists(outside.File("precious")));
    EXPECT_TRUE(fs::exists(livePath + "/update.zip"));
}

TEST_F(RunFolderTest, AnotherUsersRunFolderIsLeftAlone)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const std::string foreign = MakeFolder("run-F0r31n");
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    Age(foreign, 48h);
    RemoveStaleRunFolders(privateFolder, StaleRunFolderAge);
    EXPECT_TRUE(fs::exists(foreign + "/quilvern.xml"));
}

// The process's run folder goes on every way the process ends: std::exit
// (EndProcessNow), the end of main, and the signals that end a session.
TEST_F(RunFolderTest, TheProcessRunFolderGoesWhenTheProcessEnds)
{
    struct Case {
        const char* name;
        int signal;  // 0: std::exit(7)
    };
    for (const Case c : {Case{"exit", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"SIGHUP", SIGHUP}}) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            setenv("TMPDIR", scratch.Path().c_str(), 1);
            StartRunFolder();  // a later start replaces the first run's folder
            const std::string folder = StartRunFolder();
            WriteWholeFile(folder + "update.zip.part", std::string(5000, 'p'));
            const std::string line = folder + "\n";
            if (write(pipeEnds[1], line.data(), line.size()) < 0) _exit(99);
            close(pipeEnds[1]);
            if (c.signal == 0) std::exit(7);
            for (;;) pause();
        }
        close(pipeEnds[1]);
        std::string folder;
        char ch = 0;
        while (read(pipeEnds[0], &ch, 1) == 1 && ch != '\n') folder += ch;
        close(pipeEnds[0]);
        ASSERT_FALSE(folder.empty()) << c.name;
        if (c.signal != 0) kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << c.name;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << " status " << status;
        }
        EXPECT_FALSE(fs::exists(folder)) << c.name;
        const std::string privateFolder = scratch.File("quilvern-" + std::to_string(geteuid()));
        EXPECT_TRUE(fs::is_empty(privateFolder)) << c.name << ": a run folder stayed";
    }
}

}  // namespace
