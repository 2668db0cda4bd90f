// The real quilvern binary and its temporary files: wizards running at once,
// unusable or foreign temporary folders, hostile file names and values.
#include "child_process.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"
#include "tested_binary.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quilvern::ExitCode;
using quilvern::ProcessStatus;

namespace {

std::string TestedBinary()
{
    return TestedProgram("QUILVERN_TEST_BINARY", QUILVERN_BINARY);
}

std::string Pad(const std::string& version, const std::string& download, const std::string& day = "")
{
    std::string text = "<XML_DIZ_INFO><Program_Info><Program_Version>" + version + "</Program_Version>";
    if (!day.empty())
        text += "<Program_Release_Year>2026</Program_Release_Year><Program_Release_Month>3</Program_Release_Month>"
                "<Program_Release_Day>" +
                day + "</Program_Release_Day>";
    text += "</Program_Info>";
    if (!download.empty()) text += "<Primary_Download_URL>" + download + "</Primary_Download_URL>";
    return text + "</XML_DIZ_INFO>";
}

class TempFilesProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(tmp);
        fs::create_directories(app);
        // Qt makes a runtime folder under TMPDIR (or "/") when this is unset.
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ASSERT_TRUE(server.Listening());
    }

    ChildProcess::Options Wizard(std::vector<std::string> parameters, const std::string& tmpdir) const
    {
        ChildProcess::Options options;
        options.argv = {TestedBinary()};
        options.argv.insert(options.argv.end(), parameters.begin(), parameters.end());
        options.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"TMPDIR", tmpdir}, {"XDG_RUNTIME_DIR", runtime}};
        options.workingFolder = root;
        return options;
    }

    std::string PrivateFolder() const { return tmp + "/quilvern-" + std::to_string(geteuid()); }

    FileServer server;
    ScratchFolder scratch{"quilvern-tempfiles"};
    const std::string root = scratch.Path();
    const std::string tmp = root + "/tmp";
    const std::string app = root + "/app";
    const std::string runtime = root + "/runtime";
};

// Each wizard's PAD answer comes late, so the runs overlap; each path gives
// another outcome: up to date (0), no download address (252), no PAD file
// and no probe answering (254).
TEST_F(TempFilesProcessTest, WizardsRunningAtOnceEachGetTheirOwnResult)
{
    LoopbackServer pads;
    pads.Http().Get(R"(/pad-(\d+)\.xml)", [&pads, this](const httplib::Request& request, httplib::Response& response) {
        const int n = std::stoi(request.matches[1]);
        if (!pads.PauseUnlessStopping(std::chrono::milliseconds(400 + 150 * (n % 4)))) return;
        switch (n % 3) {
        case 0:
            response.set_content(Pad("1.0", server.Url("/files/app-" + std::to_string(n) + ".zip")), "text/xml");
            break;
        case 1: response.set_content(Pad("2." + std::to_string(n), ""), "text/xml"); break;
        default: response.status = 404;
        }
    });
    ASSERT_TRUE(pads.Start());
    const int expected[3] = {ProcessStatus(ExitCode::Done), ProcessStatus(ExitCode::PadIncomplete),
                             ProcessStatus(ExitCode::NoInternet)};

    for (const int count : {2, 8}) {
        std::vector<std::unique_ptr<ChildProcess>> wizards;
        for (int n = 0; n < count; ++n)
            wizards.push_back(std::make_unique<ChildProcess>(Wizard(
                {"-a:App " + std::to_string(n), "-v:1.0", "-p:" + pads.Url("/pad-" + std::to_string(n) + ".xml"), "-s"},
                tmp)));
        for (int n = 0; n < count; ++n)
            EXPECT_EQ(wizards[n]->Wait(60s), expected[n % 3]) << count << " at once, wizard " << n;
        ASSERT_TRUE(fs::exists(PrivateFolder()));
        for (const auto& entry : fs::directory_iterator(PrivateFolder()))
            ADD_FAILURE() << count << " at once: left behind " << entry.path();
    }
}

// With no usable TMPDIR the temporary files used to go beside the wizard,
// where a PAD-chosen download name replaced the wizard or its settings.
// Needs a display to click Next: a private Xvfb, driven with xdotool.
class OnXvfb : public TempFilesProcessTest {
protected:
    void SetUp() override
    {
        TempFilesProcessTest::SetUp();
        if (!XvfbDisplay::Available()) GTEST_SKIP() << "needs Xvfb and xdotool";
        xvfb = std::make_unique<XvfbDisplay>();
        if (xvfb->Name().empty()) GTEST_SKIP() << "Xvfb did not start";
        display = xvfb->Name();
    }

    std::string XDoTool(const std::string& arguments) const { return xvfb->XDoTool(arguments); }

    // The wizard on this test's display, its diagnostics in stderr.txt.
    void OnThisDisplay(ChildProcess::Options& options, const std::string& home) const
    {
        options.env.push_back({"QT_QPA_PLATFORM", "xcb"});
        options.env.push_back({"DISPLAY", display});
        options.env.push_back({"WAYLAND_DISPLAY", std::nullopt});
        options.env.push_back({"HOME", home});
        options.env.push_back({"QUILVERN_DEBUG", "1"});
        options.stderrFile = root + "/stderr.txt";
    }
    // Whether the wizard's diagnostics hold `part` yet.
    std::function<bool()> Logged(const std::string& part) const
    {
        return [this, part] { return ReadWholeFile(root + "/stderr.txt").find(part) != std::string::npos; };
    }

    // Clicks Next until `done` holds: a click that arrives before the page
    // takes input is lost on a loaded machine, and more so under strace.
    // Next is disabled while the wizard works, so a repeated click does nothing.
    bool ClickNextUntil(const std::string& window, const std::function<bool()>& done) const
    {
        for (int click = 0; click < 15; ++click) {
            xvfb->Click(window, 365, 332);
            for (int wait = 0; wait < 100; ++wait) {
                if (done()) return true;
                std::this_thread::sleep_for(20ms);
            }
        }
        return done();
    }

    std::string display;
    std::unique_ptr<XvfbDisplay> xvfb;
};

TEST_F(OnXvfb, APadChosenNameNeverReplacesTheWizardsOwnFiles)
{
    const std::string binary = app + "/quilvern";
    const std::string original = ReadWholeFile(TestedBinary());
    const std::string payload = "#!/bin/sh\necho replaced\n[Quilvern]\nPadFile=http://127.0.0.1:9/attacker.xml\n";
    server.Put("/x", payload);

    for (const std::string name : {"quilvern", "quilvern.ini"}) {
        SCOPED_TRACE(name);
        fs::copy_file(TestedBinary(), binary, fs::copy_options::overwrite_existing);
        fs::permissions(binary, fs::perms::owner_all);
        // The window is a module at the same place relative to the wizard.
        const fs::path module = fs::path(TestedBinary()).parent_path() / QUILVERN_WINDOW_MODULE;
        if (fs::exists(module)) {
            const fs::path copy = fs::path(binary).parent_path() / QUILVERN_WINDOW_MODULE;
            fs::create_directories(copy.parent_path());
            fs::copy_file(module, copy, fs::copy_options::overwrite_existing);
        }
        const std::string settings =
            "[Quilvern]\nAppName=Sample App\nVersion=1.0\nPadFile=" + server.Url("/pad.xml") + "\nSilent=1\n";
        WriteWholeFile(app + "/quilvern.ini", settings);
        server.Put("/pad.xml", Pad("2.0", server.Url("/x?/" + name)));
        const int downloadsBefore = server.Hits("/x");

        ChildProcess::Options options = Wizard({}, "/nonexistent");
        options.argv[0] = binary;
        options.env.push_back({"QT_QPA_PLATFORM", "xcb"});
        options.env.push_back({"DISPLAY", display});
        options.env.push_back({"WAYLAND_DISPLAY", std::nullopt});
        ChildProcess wizard(options);
        // Silent: the window appears only because an update is available.
        const std::string window = XDoTool("search --sync --onlyvisible --name '^Quilvern Update Wizard$'");
        ASSERT_FALSE(window.empty()) << "no wizard window";
        ClickNextUntil(window, [&] { return server.Hits("/x") > downloadsBefore; });
        EXPECT_EQ(server.Hits("/x"), downloadsBefore + 1) << "the update was not downloaded";
        // The folder dialog follows the download.
        EXPECT_FALSE(XDoTool("search --sync --onlyvisible --name 'Select|Folder|folder'").empty());
        kill(wizard.Pid(), SIGTERM);
        wizard.Wait(10s);

        EXPECT_TRUE(ReadWholeFile(binary) == original) << "the wizard was replaced";
        EXPECT_EQ(ReadWholeFile(app + "/quilvern.ini"), settings) << "the settings were replaced";
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(app)) beside.push_back(entry.path().filename().string());
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, (std::vector<std::string>{"quilvern", "quilvern.ini"}));
    }
}

// Whoever owns the parent folder can rename the private folder away and
// put a PAD file of their own in its place: a foreign TMPDIR is not used.
TEST_F(TempFilesProcessTest, ATmpdirOwnedByAnotherUserIsNotUsed)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const std::string foreign = root + "/foreign";
    fs::create_directory(foreign);
    chmod(foreign.c_str(), 0755);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    server.Put("/pad.xml", Pad("1.0", server.Url("/update.zip")));
    ChildProcess wizard(Wizard({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"}, foreign));
    EXPECT_EQ(wizard.Wait(60s), ProcessStatus(ExitCode::Done));
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_TRUE(fs::is_empty(foreign)) << "the wizard worked in the foreign folder";
}

// With no folder to work in at all (here /tmp, which also holds the wizard,
// read-only in a mount namespace of its own): a clear line on stderr and exit
// status 3, and nothing fetched.
TEST_F(TempFilesProcessTest, WithoutAnyTemporaryFolderASilentRunStopsWithStatusThree)
{
    if (geteuid() != 0 || std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs a mount namespace (root)";
    server.Put("/pad.xml", Pad("1.0", server.Url("/update.zip")));
    const std::string binary = app + "/quilvern";
    fs::copy_file(TestedBinary(), binary);
    ChildProcess::Options options = Wizard({}, "/nonexistent");
    options.argv = {"unshare",
                    "--mount",
                    "--propagation",
                    "private",
                    "/bin/sh",
                    "-c",
                    "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec \"$@\"",
                    "sh",
                    binary,
                    "-a:Sample App",
                    "-v:1.0",
                    "-p:" + server.Url("/pad.xml"),
                    "-s"};
    options.env.push_back({"XDG_CACHE_HOME", "/nonexistent/cache"});
    options.env.push_back({"HOME", "/nonexistent"});
    options.stderrFile = root + "/stderr.txt";
    ChildProcess wizard(options);
    EXPECT_EQ(wizard.Wait(60s), ProcessStatus(ExitCode::NoTempFolder));
    const std::string err = ReadWholeFile(root + "/stderr.txt");
    EXPECT_NE(err.find("quilvern: No private temporary folder could be made (tried: /nonexistent, /tmp, " + runtime +
                       ", /nonexistent/cache)."),
              std::string::npos)
        << err;
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

// A release day holding an image of /dev/zero: shown as rich text, the error
// box read the endless file until the kernel stopped the process. As plain
// text the box appears (the process waits on it) with bounded memory.
TEST_F(TempFilesProcessTest, MarkupInAnErrorTextIsNeverLoaded)
{
    server.Put("/pad.xml", Pad("2.0", server.Url("/update.zip"), "<img src=\"/dev/zero\">"));
    ChildProcess::Options options = Wizard({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"}, tmp);
    options.stderrFile = root + "/stderr.txt";
    ChildProcess wizard(options);
    // A loaded machine may take a while to start the wizard.
    for (int i = 0; i < 600 && server.Hits("/pad.xml") == 0 && !wizard.Wait(0ms); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(server.Hits("/pad.xml"), 1) << ReadWholeFile(root + "/stderr.txt");
    long most = 0;
    for (int i = 0; i < 50 && most < 1024 * 1024; ++i) {
        std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(wizard.Wait(0ms).has_value()) << "ended instead of showing the error box";
        most = std::max(most, wizard.ResidentKiB());
    }
    EXPECT_LT(most, 1024 * 1024) << "KiB resident";
    kill(wizard.Pid(), SIGTERM);
    wizard.Wait(10s);
    EXPECT_EQ(wizard.Signal(), SIGTERM);
    // The signal took the run folder with it.
    for (const auto& entry : fs::directory_iterator(PrivateFolder())) ADD_FAILURE() << "left behind " << entry.path();
}

// A shell script run in a mount namespace of its own, as root: for tests
// that mount. $1.. are the arguments; none when it cannot be had.
std::optional<ChildProcess::Options> InMountNamespace(ChildProcess::Options options, const std::string& script,
                                                      const std::vector<std::string>& arguments)
{
    if (geteuid() != 0 || std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
        return std::nullopt;
    options.argv = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script, "sh"};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    return options;
}

// Sets a folder's change time two days back: older than a stale run folder.
void MakeStale(const std::string& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
}

// A mount inside a run folder, left by a killed run or made in a live one,
// is never emptied: the removal stays on the run folder's file system.
TEST_F(TempFilesProcessTest, RunFolderRemovalNeverEmptiesAMount)
{
    const std::string outside = root + "/outside";
    fs::create_directory(outside);
    WriteWholeFile(outside + "/precious", "the user's data");
    server.Put("/pad.xml", Pad("1.0", server.Url("/update.zip")));

    // A stale run folder with a bind mount of a folder on the same file
    // system (the same device) and a tmpfs in it.
    fs::create_directories(PrivateFolder() + "/run-St4le0/bind");
    fs::create_directories(PrivateFolder() + "/run-St4le0/tmpfs");
    fs::permissions(PrivateFolder(), fs::perms::owner_all);
    const std::string stale = PrivateFolder() + "/run-St4le0";
    const auto staleRun = InMountNamespace(
        Wizard({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"}, tmp),
        "stale=$1; outside=$2; shift 2\n"
        "mount --bind \"$outside\" \"$stale/bind\" && mount -t tmpfs -o size=64k tmpfs \"$stale/tmpfs\" || exit 90\n"
        "echo kept > \"$stale/tmpfs/kept\" && touch -d '2 days ago' \"$stale\"\n"
        "\"$@\"; status=$?\n"
        "cat \"$stale/tmpfs/kept\" || echo gone\n"
        "exit $status\n",
        {stale, outside, TestedBinary(), "-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"});
    if (!staleRun) GTEST_SKIP() << "needs a mount namespace (root)";
    ChildProcess::Options options = *staleRun;
    options.stdoutFile = root + "/stale-out.txt";
    EXPECT_EQ(ChildProcess(options).Wait(60s), ProcessStatus(ExitCode::Done));
    EXPECT_EQ(ReadWholeFile(root + "/stale-out.txt"), "kept\n") << "the tmpfs in a stale run folder was emptied";
    EXPECT_EQ(ReadWholeFile(outside + "/precious"), "the user's data") << "the bind mount was emptied";

    // A live run, a folder mounted into its run folder, then SIGTERM.
    LoopbackServer stalling;
    stalling.Http().Get("/pad.xml", [&stalling](const httplib::Request&, httplib::Response& response) {
        if (stalling.PauseUnlessStopping(60s)) response.set_content("<XML_DIZ_INFO/>", "text/xml");
    });
    ASSERT_TRUE(stalling.Start());
    const std::string other = root + "/other-tmp";
    fs::create_directory(other);
    const std::string live = other + "/quilvern-" + std::to_string(geteuid());
    options = *InMountNamespace(
        Wizard({}, other),
        "private=$1; outside=$2; shift 2\n"
        "\"$@\" & wizard=$!\n"
        "for i in $(seq 300); do set -- \"$private\"/run-*; [ -d \"$1\" ] && break; sleep 0.1; done\n"
        "mkdir \"$1/bind\" && mount --bind \"$outside\" \"$1/bind\" || exit 90\n"
        "kill -TERM $wizard; wait $wizard; echo $?\n",
        {live, outside, TestedBinary(), "-a:Sample App", "-v:1.0", "-p:" + stalling.Url("/pad.xml"), "-s"});
    options.stdoutFile = root + "/live-out.txt";
    EXPECT_EQ(ChildProcess(options).Wait(60s), 0);
    EXPECT_EQ(ReadWholeFile(root + "/live-out.txt"), "143\n") << "the wizard did not end by SIGTERM";
    EXPECT_EQ(ReadWholeFile(outside + "/precious"), "the user's data") << "SIGTERM emptied a mount in the run folder";
}

// A write to a closed pipe (`quilvern ... 2>&1 | true`) is no reason to
// end, and every signal whose default is to end the process takes the run
// folder with it.
TEST_F(TempFilesProcessTest, ABrokenPipeOrAnEndingSignalLeavesNothing)
{
    server.Put("/pad.xml", Pad("1.0", server.Url("/update.zip")));
    ChildProcess::Options piped = Wizard({}, tmp);
    piped.argv = {"bash",
                  "-c",
                  "\"$@\" 2>&1 | true; exit ${PIPESTATUS[0]}",
                  "bash",
                  TestedBinary(),
                  "-a:Sample App",
                  "-v:1.0",
                  "-p:" + server.Url("/pad.xml"),
                  "-s"};
    piped.env.push_back({"QUILVERN_DEBUG", "1"});  // lines to write into the closed pipe
    EXPECT_EQ(ChildProcess(piped).Wait(60s), ProcessStatus(ExitCode::Done)) << "141: ended by SIGPIPE";
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    for (const auto& entry : fs::directory_iterator(PrivateFolder())) ADD_FAILURE() << "left behind " << entry.path();

    LoopbackServer stalling;
    stalling.Http().Get("/pad.xml", [&stalling](const httplib::Request&, httplib::Response& response) {
        if (stalling.PauseUnlessStopping(60s)) response.set_content("<XML_DIZ_INFO/>", "text/xml");
    });
    ASSERT_TRUE(stalling.Start());
    for (const int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM}) {
        SCOPED_TRACE(signal);
        ChildProcess::Options options = Wizard({}, tmp);
        // No core file from SIGQUIT.
        options.argv = {"/bin/sh",       "-c",     "ulimit -c 0; exec \"$@\"",       "sh", TestedBinary(),
                        "-a:Sample App", "-v:1.0", "-p:" + stalling.Url("/pad.xml"), "-s"};
        ChildProcess wizard(options);
        const int before = stalling.Hits("/pad.xml");
        for (int i = 0; i < 600 && stalling.Hits("/pad.xml") == before; ++i) std::this_thread::sleep_for(50ms);
        ASSERT_EQ(stalling.Hits("/pad.xml"), before + 1) << "the wizard did not get to the PAD file";
        kill(wizard.Pid(), signal);
        EXPECT_EQ(wizard.Wait(20s), -1);
        EXPECT_EQ(wizard.Signal(), signal);
        for (const auto& entry : fs::directory_iterator(PrivateFolder()))
            ADD_FAILURE() << "left behind " << entry.path();
    }
}

// When another user made quilvern-<uid> first, each run made a fresh
// folder beside it and left it behind: now the first one made serves every
// later run, and its stale run folders are cleaned like the main one's.
TEST_F(TempFilesProcessTest, ASquattedPrivateFolderLeavesOneFallbackForGood)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    ASSERT_TRUE(fs::create_directory(PrivateFolder()));
    ASSERT_EQ(chown(PrivateFolder().c_str(), 65534, 65534), 0);
    server.Put("/pad.xml", Pad("1.0", server.Url("/update.zip")));
    const auto fallbacks = [this] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(tmp))
            if (entry.path().string().starts_with(PrivateFolder() + "-")) found.push_back(entry.path().string());
        return found;
    };
    for (int run = 0; run < 3; ++run) {
        if (run == 2) {
            ASSERT_EQ(fallbacks().size(), 1u);
            fs::create_directory(fallbacks()[0] + "/run-0ld000");
            WriteWholeFile(fallbacks()[0] + "/run-0ld000/quilvern.xml", "<pad/>");
            MakeStale(fallbacks()[0] + "/run-0ld000");
        }
        EXPECT_EQ(
            ChildProcess(Wizard({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"}, tmp)).Wait(60s),
            ProcessStatus(ExitCode::Done));
    }
    EXPECT_EQ(server.Hits("/pad.xml"), 3);
    ASSERT_EQ(fallbacks().size(), 1u) << "a folder per run";
    EXPECT_TRUE(fs::is_empty(fallbacks()[0])) << "the stale run folder stayed";
}

// A temporary folder where no run folder can be made (no free inode left)
// passes the run on to the next one (/tmp here); it ended with 3. Where no
// folder at all can take the files, the run ends with 3, never with -2.
TEST_F(TempFilesProcessTest, AFolderThatCannotTakeTheRunPassesItOn)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    server.Put("/pad.xml", Pad("1.0", server.Url("/update.zip")));
    const std::string full = root + "/full";
    fs::create_directory(full);
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=1m,nr_inodes=16") != 0) GTEST_SKIP() << "cannot mount";
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{full};
    const std::string ownFolder = full + "/quilvern-" + std::to_string(geteuid());
    ASSERT_TRUE(fs::create_directory(ownFolder));
    fs::permissions(ownFolder, fs::perms::owner_all);
    for (int i = 0; i < 32; ++i) WriteWholeFile(full + "/filler-" + std::to_string(i), "");

    ChildProcess::Options options = Wizard({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"}, full);
    options.env.push_back({"QUILVERN_DEBUG", "1"});
    options.stderrFile = root + "/stderr.txt";
    EXPECT_EQ(ChildProcess(options).Wait(60s), ProcessStatus(ExitCode::Done)) << ReadWholeFile(root + "/stderr.txt");
    EXPECT_NE(ReadWholeFile(root + "/stderr.txt").find("cannot make a run folder in " + ownFolder + "/"),
              std::string::npos)
        << ReadWholeFile(root + "/stderr.txt");
    EXPECT_EQ(server.Hits("/pad.xml"), 1);

    // Out of space everywhere: /tmp read-only, the others unusable.
    const auto nowhere =
        InMountNamespace(options,
                         "mount --rbind /tmp /tmp && mount -o remount,bind,ro /tmp || exit 90\n"
                         "exec \"$@\"\n",
                         {TestedBinary(), "-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"});
    ASSERT_TRUE(nowhere);
    ChildProcess::Options noSpace = *nowhere;
    noSpace.env.push_back({"HOME", "/nonexistent"});
    noSpace.env.push_back({"XDG_CACHE_HOME", "/nonexistent/cache"});
    umount2(full.c_str(), MNT_DETACH);
    ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k"), 0);
    WriteWholeFile(full + "/filler", std::string(128 * 1024, 'f'));  // fills it, up to the last block
    EXPECT_EQ(ChildProcess(noSpace).Wait(60s), ProcessStatus(ExitCode::NoTempFolder))
        << ReadWholeFile(root + "/stderr.txt");
    EXPECT_NE(ReadWholeFile(root + "/stderr.txt").find("quilvern: No private temporary folder could be made"),
              std::string::npos)
        << ReadWholeFile(root + "/stderr.txt");
}

// A name from the PAD file ends up in the folder the user picks, and in a
// home without ~/Desktop the folder dialog opens on the home folder itself:
// Next, Next, Enter. A hidden name is no file name the wizard downloads, a
// device of the name is nothing it replaces, and the longest name the
// system allows is saved.
TEST_F(OnXvfb, NextNextEnterReplacesNothingTheUserDidNotChoose)
{
    const std::string home = root + "/home";
    enum class Before { Nothing, File, Device };
    struct Row {
        const char* label;
        std::string name;
        Before before;
        bool downloaded;
        bool saved;
    };
    const Row rows[] = {
        {"a dot file", ".bashrc", Before::File, false, false},
        {"a device of the name", "upd.bin", Before::Device, true, false},
        {"a name of 255 bytes", std::string(251, 'u') + ".zip", Before::Nothing, true, true},
    };
    const std::string bytes = "#!/bin/sh\necho the update\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(home);
        fs::create_directory(home);
        const std::string target = home + "/" + row.name;
        if (row.before == Before::File) WriteWholeFile(target, "the user's own");
        if (row.before == Before::Device && mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            std::printf("skipped: %s (mknod needs root)\n", row.label);
            continue;
        }
        server.Put("/files/" + row.name, bytes);
        server.Put("/pad.xml", Pad("2.0", server.Url("/files/" + row.name)));
        ChildProcess::Options options = Wizard({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")}, tmp);
        OnThisDisplay(options, home);
        std::optional<ChildProcess> wizard;
        const std::string window = xvfb->StartAndFindWizard([&] { wizard.emplace(options); });
        ASSERT_FALSE(window.empty()) << "no wizard window; the wizard said:\n" << ReadWholeFile(root + "/stderr.txt");
        ASSERT_TRUE(ClickNextUntil(window, Logged("versions: "))) << ReadWholeFile(root + "/stderr.txt");
        // The download.
        ASSERT_TRUE(ClickNextUntil(window, Logged("/files/"))) << ReadWholeFile(root + "/stderr.txt");
        EXPECT_EQ(server.Hits("/files/" + row.name), row.downloaded ? 1 : 0);
        // Enter in the folder dialog, which opens on the home folder.
        std::string dialog;
        for (int i = 0; i < 50 && dialog.empty() && row.downloaded; ++i) {
            dialog = XDoTool("search --onlyvisible --name 'Select|Folder|folder'");
            if (dialog.empty()) std::this_thread::sleep_for(100ms);
        }
        if (row.downloaded) {
            EXPECT_FALSE(dialog.empty()) << "no folder dialog";
        }
        if (!dialog.empty()) {
            EXPECT_TRUE(xvfb->AcceptDialog(dialog, "Select|Folder|folder")) << "the folder dialog stayed";
        }
        for (int i = 0; i < 100 && row.saved && ReadWholeFile(target) != bytes; ++i) std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(500ms);
        kill(wizard->Pid(), SIGTERM);
        wizard->Wait(10s);

        switch (row.before) {
        case Before::File: EXPECT_EQ(ReadWholeFile(target), "the user's own"); break;
        case Before::Device: EXPECT_TRUE(fs::is_character_file(target)) << "the device was replaced"; break;
        case Before::Nothing: break;
        }
        if (row.saved) {
            EXPECT_EQ(ReadWholeFile(target), bytes);
        }
        for (const auto& entry : fs::directory_iterator(home))
            EXPECT_EQ(entry.path().filename().string(), row.name) << "left in the chosen folder";
    }
}

// A copy cut short by SIGTERM or SIGHUP (here at its fsync, injected with
// strace) left a hidden temporary of full size in the user's folder.
TEST_F(OnXvfb, ASignalDuringTheCopyLeavesNoTemporaryInTheChosenFolder)
{
    if (std::system("strace -o /dev/null -e trace=none true 2>/dev/null") != 0) GTEST_SKIP() << "needs strace";
    const std::string home = root + "/home";
    const std::string update(4 << 20, 'u');
    server.Put("/files/upd.zip", update);
    server.Put("/pad.xml", Pad("2.0", server.Url("/files/upd.zip")));
    for (const char* signal : {"TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        fs::remove_all(home);
        fs::create_directory(home);
        WriteWholeFile(home + "/upd.zip", "the old update");
        ChildProcess::Options options = Wizard({}, tmp);
        // The wizard's first fsync is the copy's, before its rename.
        options.argv = {"strace",
                        "-f",
                        "-o",
                        "/dev/null",
                        "-e",
                        "trace=fsync",
                        std::string("-e"),
                        std::string("inject=fsync:signal=") + signal + ":when=1",
                        TestedBinary(),
                        "-a:Sample App",
                        "-v:1.0",
                        "-p:" + server.Url("/pad.xml")};
        OnThisDisplay(options, home);
        std::optional<ChildProcess> wizard;
        const std::string window = xvfb->StartAndFindWizard([&] { wizard.emplace(options); });
        ASSERT_FALSE(window.empty()) << "no wizard window; the wizard said:\n" << ReadWholeFile(root + "/stderr.txt");
        ASSERT_TRUE(ClickNextUntil(window, Logged("versions: "))) << "the check did not run";
        const int downloads = server.Hits("/files/upd.zip");
        // The download, then the dialog.
        ASSERT_TRUE(ClickNextUntil(window, [&] { return server.Hits("/files/upd.zip") > downloads; }))
            << "the download did not start";
        const std::string dialog = XDoTool("search --sync --onlyvisible --name 'Select|Folder|folder'");
        ASSERT_FALSE(dialog.empty()) << "no folder dialog";
        EXPECT_EQ(server.Hits("/files/upd.zip"), downloads + 1);
        EXPECT_TRUE(xvfb->AcceptDialog(dialog, "Select|Folder|folder")) << "the folder dialog stayed";
        EXPECT_TRUE(wizard->Wait(30s).has_value()) << "the signal did not end the wizard";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"upd.zip"}) << "a temporary stayed in the chosen folder";
        EXPECT_EQ(ReadWholeFile(home + "/upd.zip"), "the old update");
        for (const auto& entry : fs::directory_iterator(PrivateFolder()))
            ADD_FAILURE() << "left behind " << entry.path();
        server.Put("/pad.xml", Pad("2.0", server.Url("/files/upd.zip")));
    }
}

}  // namespace
