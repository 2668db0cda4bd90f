/*
 * Runs ReplacingFile against a real scratch folder: CreateIn makes a hidden temporary, Write fills
 * it, and Commit gives it its final name. The tests judge the result from the folder listing, so a
 * stray hidden file shows up as a failure. CreateIn also clears leftovers, so some tests plant
 * entries first and check afterwards which ones survived. Signals have to end a process, so that
 * test forks a child per signal and looks at the folder from the parent.
 */
#include "files/replacing_file.h"

#include "files/signal_cleanup.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

// directory_iterator gives entries in no fixed order, so sorting makes the lists comparable with
// ==. Hidden names are included.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReplacingFileTest : public ::testing::Test {
protected:
    ScratchFolder scratch{"quilvern-replacing"};
    // Has to stay below scratch: members are initialised in the order of declaration.
    const std::string folder = scratch.Path();
};

TEST_F(ReplacingFileTest, TheTemporaryHasAShortNameOfItsOwnAndBecomesTheFile)
{
    ReplacingFile file;
    ASSERT_TRUE(file.CreateIn(folder));
    const std::string name = file.TemporaryName();
    EXPECT_TRUE(IsReplacingFileName(name.c_str())) << name;
    // 10 characters of ".quilvern-", 10 of its own and 4 of ".tmp".
    EXPECT_EQ(name.size(), 24u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{name});
    ASSERT_TRUE(file.Write("bytes", 5));
    // 255 bytes is the usual limit for a file name on Linux, so a temporary named by adding to the
    // final name would not fit.
    const std::string final = folder + "/" + std::string(255, 'f');
    ASSERT_TRUE(file.Commit(final, true));
    EXPECT_EQ(ReadWholeFile(final), "bytes");
    EXPECT_EQ(Names(folder), std::vector<std::string>{std::string(255, 'f')});
}

// Only leftovers of ours that no writer holds go: a link is not followed,
// and another copy being written at the same time keeps its temporary.
TEST_F(ReplacingFileTest, LeftoversOfOursGoAndNothingElse)
{
    const std::string stale = ".quilvern-0123456789.tmp";
    WriteWholeFile(folder + "/" + stale, "a copy killed part-way");
    const std::string outside = scratch.Write("outside.txt", "not ours");
    fs::create_directory(folder + "/kept");
    // This name and the folder's below have the right length and pattern, so just the kind of
    // entry sets them apart from the stale file.
    fs::create_symlink(outside, folder + "/.quilvern-1inkt0file.tmp");
    fs::create_directory(folder + "/.quilvern-f01der0000.tmp");
    const std::vector<std::string> otherNames = {".quilvern-short.tmp", ".quilvern-0123456789.part",
                                                 ".quilvern-0123456789.tmpx", "quilvern-0123456789.tmp"};
    for (const auto& name : otherNames) WriteWholeFile(folder + "/" + name, "x");

    ReplacingFile live;
    ASSERT_TRUE(live.CreateIn(folder));  // removes the stale one
    EXPECT_FALSE(fs::exists(folder + "/" + stale));
    // Both writers live in one process, so what protects the first temporary must also work
    // between two objects of the same process.
    ReplacingFile second;
    ASSERT_TRUE(second.CreateIn(folder));
    EXPECT_TRUE(fs::exists(folder + "/" + live.TemporaryName())) << "a live temporary was taken for a leftover";
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder + "/.quilvern-1inkt0file.tmp")));
    EXPECT_EQ(ReadWholeFile(outside), "not ours");
    EXPECT_TRUE(fs::is_directory(folder + "/.quilvern-f01der0000.tmp"));
    for (const auto& name : otherNames) EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
    ASSERT_TRUE(live.Commit(folder + "/first", false));
    ASSERT_TRUE(second.Commit(folder + "/second", false));
}

TEST_F(ReplacingFileTest, AnotherUsersLeftoverStays)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const std::string foreign = folder + "/.quilvern-f0re1gn000.tmp";
    WriteWholeFile(foreign, "theirs");
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    ReplacingFile file;
    ASSERT_TRUE(file.CreateIn(folder));
    EXPECT_TRUE(fs::exists(foreign));
}

// A copy cut short by a signal leaves no hidden, full-size temporary in the
// user's folder; after SIGKILL, which no handler sees, the next one there
// removes it.
TEST_F(ReplacingFileTest, ASignalThatEndsTheProcessTakesTheTemporaryWithIt)
{
    // SIGKILL comes last because the checks after the loop need its leftover, which a further
    // child's CreateIn would clear.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            InstallSignalCleanup();
            ReplacingFile file;
            // _exit skips destructors, so the child does not remove the scratch folder that the
            // parent still uses.
            if (!file.CreateIn(folder) || !file.Write(std::string(100000, 'c').data(), 100000)) _exit(90);
            if (write(ready[1], "r", 1) != 1) _exit(91);
            for (;;) pause();
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking.
        close(ready[1]);
        char got = 0;
        ASSERT_EQ(read(ready[0], &got, 1), 1);
        close(ready[0]);
        ASSERT_EQ(Names(folder).size(), 1u);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The process must still die of the signal itself, so a clean-up that ended in a plain
        // exit would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        if (signal != SIGKILL) {
            EXPECT_TRUE(Names(folder).empty());
        }
    }
    ASSERT_EQ(Names(folder).size(), 1u) << "SIGKILL leaves its temporary";
    ReplacingFile next;
    ASSERT_TRUE(next.CreateIn(folder));
    EXPECT_EQ(Names(folder), std::vector<std::string>{next.TemporaryName()});
}

}  // namespace
