/*
 * Exercises a run's working folder on the real file system: it is made under a private parent,
 * removed with its contents when its object or process ends, and swept up later if a dead run left
 * it behind. The fixture holds two scratch folders, one used as the private parent and one
 * standing for data elsewhere that removal must not touch. Cases that change the environment, send
 * signals or mount file systems work in forked children, which report through exit statuses or a
 * pipe, so the test process keeps its own state. Parts that need root or a mount are skipped where
 * these are not available.
 */
#include "files/run_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class RunFolderTest : public ::testing::Test {
protected:
    // Sets the folder's change time `age` into the past.
    static void Age(const std::string& path, std::chrono::seconds age)
    {
        // Whole seconds are enough here, as the ages used are hours apart; 25h, for instance,
        // arrives as 90000 seconds.
        const timespec then{std::time(nullptr) - static_cast<std::time_t>(age.count()), 0};
        const timespec times[2] = {then, then};
        // Without AT_SYMLINK_NOFOLLOW, ageing a link would change the time of the folder it points
        // to and leave the link itself looking new.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
    // The file inside shows later whether a sweep emptied the folder. Creating it sets the
    // folder's modification time to now, so Age() has to come after this call.
    std::string MakeFolder(const std::string& name) const
    {
        const std::string path = scratch.File(name);
        fs::create_directory(path);
        WriteWholeFile(path + "/quilvern.xml", "<pad/>");
        return path;
    }

    ScratchFolder scratch{"quilvern-runfolder"};
    // Initialised from scratch, so it must stay declared after it: members are built in the order
    // of their declaration.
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
        // rfind() with position 0 can match only at the very start, which makes this a prefix
        // test.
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
        // Both links lead out of the run folder, one to a file and one to a folder, so removal has
        // to delete the links themselves and not what they point to.
        fs::create_symlink(target, firstPath + "link-to-file");
        fs::create_directory_symlink(outside.Path(), firstPath + "link-to-folder");
    }
    // The closing '/' is cut so that the name itself is looked up, and symlink_status makes even a
    // dangling link under that name count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(firstPath.substr(0, firstPath.size() - 1))));
    EXPECT_EQ(ReadWholeFile(target), "not ours") << "a link inside was followed";
    EXPECT_TRUE(fs::is_empty(privateFolder)) << "the second run's folder stayed";
}

TEST_F(RunFolderTest, WithoutAPrivateFolderThereIsNoRunFolder)
{
    // An empty Path() is the sign that no folder was made, both for an empty parent name and for a
    // parent that does not exist.
    EXPECT_EQ(RunFolder("").Path(), "");
    EXPECT_EQ(RunFolder(scratch.Folder() + "missing/").Path(), "");
}

TEST_F(RunFolderTest, OnlyDayOldRunFoldersOfDeadRunsAreRemoved)
{
    // The ages lie on either side of StaleRunFolderAge: 25 hours must be past it and 23 hours not
    // yet. A change of that limit beyond these bounds needs new ages here.
    const std::string dead = MakeFolder("run-Ab3dE9");
    Age(dead, 25h);
    const std::string recent = MakeFolder("run-Zx81q0");
    Age(recent, 23h);
    // Not named like ours: someone else's, left alone however old.
    const std::string others[] = {MakeFolder("run-abc"), MakeFolder("run-abcdefg"), MakeFolder("keep-Ab3dE9"),
                                  MakeFolder("run-ab.de9")};
    // At 48 hours age is no reason to keep these, so only their names can be: three or seven
    // characters after "run-" instead of six, another prefix, or a dot among the six.
    for (const auto& other : others) Age(other, 48h);
    // A link named like a run folder is not followed into its target.
    fs::create_directory_symlink(outside.Path(), scratch.File("run-L1nk00"));
    WriteWholeFile(outside.File("precious"), "x");
    Age(scratch.File("run-L1nk00"), 48h);
    // A live run's folder, however long its window has been open.
    RunFolder live(privateFolder);
    const std::string livePath = live.Path().substr(0, live.Path().size() - 1);
    WriteWholeFile(livePath + "/update.zip", "downloading");
    // Ageing follows the write because a new file inside would make the folder look recent again.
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
    // Root could delete this folder whoever owns it, and its name and age both qualify it, so it
    // survives only if the sweep looks at the owner.
    Age(foreign, 48h);
    RemoveStaleRunFolders(privateFolder, StaleRunFolderAge);
    EXPECT_TRUE(fs::exists(foreign + "/quilvern.xml"));
}

// Runs body in a child process (a mount namespace of its own when asked);
// the child's exit status: 0 when it went as expected, 77 when it could not
// be set up.
int InChild(bool ownMounts, const std::function<int()>& body)
{
    // The child works on a copy of the fixture, so body can read everything it captured by
    // reference, but nothing it changes in memory comes back; the exit status is its only answer.
    const pid_t child = fork();
    if (child == 0) {
        // Keeps a body that crashes from leaving a core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // A new mount namespace may still share mount events with the old one. Making the whole
        // tree private first keeps the child's mounts from appearing in the parent's namespace.
        if (ownMounts && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
            _exit(77);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise be run and flushed a second time.
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    // A death by signal is moved above 128, as shells do: SIGSEGV (11) gives 139, which cannot be
    // mistaken for a status the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A bind mount of a folder of the same file system (the same device) and a
// tmpfs inside a run folder, made by whoever: removing the run folder, stale
// or live, leaves the mounted folders and everything in them.
TEST_F(RunFolderTest, RemovalNeverEntersAMount)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    const std::string precious = outside.Write("precious", "the user's data");
    const int status = InChild(true, [&] {
        // Gives true only when both mounts took. The file "kept" is written after the tmpfs is
        // mounted, so it lies in the tmpfs and not in the folder underneath; the comma turns that
        // write into a true operand.
        const auto mountInside = [&](const std::string& runFolder) {
            fs::create_directories(runFolder + "/bind");
            fs::create_directories(runFolder + "/deeper/tmpfs");
            WriteWholeFile(runFolder + "/quilvern.xml", "<pad/>");
            return mount(outside.Path().c_str(), (runFolder + "/bind").c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   mount("tmpfs", (runFolder + "/deeper/tmpfs").c_str(), "tmpfs", 0, "size=64k") == 0 &&
                   (WriteWholeFile(runFolder + "/deeper/tmpfs/kept", "in the tmpfs"), true);
        };
        // The missing quilvern.xml proves that removal really ran: without that check, a removal
        // that did nothing at all would pass.
        const auto mountsKept = [&](const std::string& runFolder) {
            return ReadWholeFile(precious) == "the user's data" &&
                   ReadWholeFile(runFolder + "/deeper/tmpfs/kept") == "in the tmpfs" &&
                   !fs::exists(runFolder + "/quilvern.xml");
        };
        const std::string stale = MakeFolder("run-St4le0");
        if (!mountInside(stale)) return 77;
        Age(stale, 48h);
        // A stale run folder that is itself a mount point is someone else's.
        const std::string mounted = MakeFolder("run-M0unt0");
        if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
        WriteWholeFile(mounted + "/kept", "x");
        // The path now names the root of the tmpfs, so that root is what gets the old time.
        Age(mounted, 48h);
        RemoveStaleRunFolders(privateFolder, StaleRunFolderAge);
        if (!mountsKept(stale)) return 1;
        // Looks through the bind mount, so it must still be attached; status 1 covers only the
        // source folder's own file.
        if (!fs::exists(stale + "/bind/precious")) return 4;
        if (ReadWholeFile(mounted + "/kept") != "x") return 2;

        std::string live;
        {
            // The end of this scope destroys run, which triggers the removal while both mounts are
            // still in place.
            RunFolder run(privateFolder);
            live = run.Path();
            if (live.empty() || !mountInside(live)) return 77;
        }
        if (!mountsKept(live)) return 3;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "cannot mount here";
    EXPECT_EQ(status, 0) << "1, 4: a stale run folder's mounts, 2: a mounted run folder, 3: a live one's mounts";
    EXPECT_EQ(ReadWholeFile(precious), "the user's data");
}

// The process's run folder goes on every way the process ends: std::exit
// (EndProcessNow), the end of main, and every signal whose default is to
// end the process. SIGPIPE does not end it.
TEST_F(RunFolderTest, TheProcessRunFolderGoesWhenTheProcessEnds)
{
    struct Case {
        const char* name;
        int signal;  // 0: std::exit(7)
    };
    const Case cases[] = {{"exit", 0},          {"SIGTERM", SIGTERM},  {"SIGINT", SIGINT},   {"SIGHUP", SIGHUP},
                          {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1},  {"SIGALRM", SIGALRM}, {"SIGUSR2", SIGUSR2},
                          {"SIGXCPU", SIGXCPU}, {"SIGRTMIN", SIGRTMIN}};
    for (const Case c : cases) {
        int pipeEnds[2];
        // The pipe brings the folder's path to the parent and also sets the order: no signal is
        // sent before StartRunFolder() has returned in the child.
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            setenv("TMPDIR", scratch.Path().c_str(), 1);
            StartRunFolder();  // a later start replaces the first run's folder
            const std::string folder = StartRunFolder();
            WriteWholeFile(folder + "update.zip", std::string(5000, 'p'));
            const std::string line = folder + "\n";
            if (write(pipeEnds[1], line.data(), line.size()) < 0) _exit(99);
            close(pipeEnds[1]);
            // std::exit runs exit handlers and destroys static objects but not locals, so the
            // removal cannot depend on a local object's destructor.
            if (c.signal == 0) std::exit(7);
            // pause() returns after a handled signal, so the loop goes back to waiting for the one
            // that ends the child.
            for (;;) pause();
        }
        // While the parent held its own copy of the write end, a child that died before writing
        // would leave the read below waiting forever instead of at end of file.
        close(pipeEnds[1]);
        std::string folder;
        char ch = 0;
        while (read(pipeEnds[0], &ch, 1) == 1 && ch != '\n') folder += ch;
        close(pipeEnds[0]);
        ASSERT_FALSE(folder.empty()) << c.name;
        if (c.signal != 0) {
            // A broken pipe first: a failed write is no reason to end.
            kill(child, SIGPIPE);
            // Gives SIGPIPE time to act first. Had it ended the child, the status below would name
            // SIGPIPE instead of c.signal.
            std::this_thread::sleep_for(50ms);
            kill(child, c.signal);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << c.name;
        } else {
            // The child must be seen to die of the signal itself; a handler that cleaned up and
            // then called _exit would fail here even with the folder gone.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << " status " << status;
        }
        EXPECT_FALSE(fs::exists(folder)) << c.name;
        // Hides the fixture's member of the same name, since with TMPDIR set to the scratch folder
        // the runs live one level further down. Its being empty also shows that the folder from
        // the first StartRunFolder() is gone.
        const std::string privateFolder = scratch.File("quilvern-" + std::to_string(geteuid()));
        EXPECT_TRUE(fs::is_empty(privateFolder)) << c.name << ": a run folder stayed";
    }
}

// Where no run folder can be made (no free inode there) the next parent
// serves; a folder that turns out unable to take the run's files is left
// for the next parent after it, in the order of PrivateFolderParents().
TEST_F(RunFolderTest, RunFoldersMoveOnToTheNextParent)
{
    for (const char* name : {"first", "runtime", "cache"}) fs::create_directory(scratch.File(name));
    const int status = InChild(false, [&] {
        setenv("TMPDIR", scratch.File("first").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", scratch.File("runtime").c_str(), 1);
        setenv("XDG_CACHE_HOME", scratch.File("cache").c_str(), 1);
        // For user id 1000 this is "/quilvern-1000/run-", the part that follows each parent's
        // path.
        const std::string own = "/quilvern-" + std::to_string(geteuid()) + "/run-";
        std::vector<std::string> folders = {StartRunFolder()};
        for (int i = 0; i < 3; ++i) folders.push_back(StartNextRunFolder());
        const std::string expected[] = {scratch.File("first"), "/tmp", scratch.File("runtime"), scratch.File("cache")};
        for (std::size_t i = 0; i < 4; ++i)
            if (folders[i].rfind(expected[i] + own, 0) != 0) return 10 + static_cast<int>(i);
        // Stops before the fourth folder, which is still the current one at this point.
        for (std::size_t i = 0; i < 3; ++i)
            if (fs::exists(folders[i])) return 20 + static_cast<int>(i);  // each one left is removed
        if (!StartNextRunFolder().empty()) return 30;
        return 0;
    });
    EXPECT_EQ(status, 0) << "1x: a folder not under the expected parent, 2x: one left, 30: one after the last";

    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system without free inodes";
    const int full = InChild(true, [&] {
        const std::string tmpfs = scratch.File("no-inodes");
        fs::create_directory(tmpfs);
        if (mount("tmpfs", tmpfs.c_str(), "tmpfs", 0, "size=1m,nr_inodes=8") != 0) return 77;
        fs::create_directory(tmpfs + "/quilvern-" + std::to_string(geteuid()));
        // The private folder is made before the inodes run out, so that what fails is making the
        // run folder inside it. The explicit mode takes the umask out of play.
        chmod((tmpfs + "/quilvern-" + std::to_string(geteuid())).c_str(), 0700);
        // The root and the private folder already use two of the eight inodes, so sixteen files
        // cannot all fit and the later writes are bound to fail.
        for (int i = 0; i < 16; ++i) WriteWholeFile(tmpfs + "/filler-" + std::to_string(i), "");
        setenv("TMPDIR", tmpfs.c_str(), 1);
        std::string problems;
        const std::string folder = StartRunFolder(&problems);
        if (folder.rfind("/tmp/quilvern-", 0) != 0) return 1;
        // Finding a place under the next parent must not hide the earlier failure: problems still
        // has to name the parent that was passed over.
        if (problems.find("cannot make a run folder in " + tmpfs) == std::string::npos) return 2;
        return 0;
    });
    if (full == 77) GTEST_SKIP() << "cannot mount here";
    EXPECT_EQ(full, 0) << "1: /tmp not used, 2: the failure not named";
}

}  // namespace
