// The real wizard's window in a bare X session: without a session bus and
// without XDG_RUNTIME_DIR nothing of the run outlives it or lands in the
// home folder, a program it starts sees the environment as it was, and
// without any private folder the toolkit stays quiet and makes no folder.
#include "child_process.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"
#include "tested_binary.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using quilvern::ExitCode;
using quilvern::ProcessStatus;
namespace fs = std::filesystem;

namespace {

// The processes whose parent is this one: with this process a subreaper,
// also every orphan of a process it started.
std::set<pid_t> Children()
{
    std::set<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() && state != 'Z')
            found.insert(pid);
    }
    closedir(proc);
    return found;
}

std::string CommandOf(pid_t pid)
{
    std::string command = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : command)
        if (c == '\0') c = ' ';
    return command;
}

// name=value lines of an environment as `env` writes it.
std::optional<std::string> Variable(const std::string& environment, const std::string& name)
{
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = std::min(environment.find('\n', at), environment.size());
        const std::string line = environment.substr(at, end - at);
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

class DesktopSessionProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listening());
        if (!XvfbDisplay::Available() || std::system("command -v import >/dev/null") != 0)
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
        xvfb = std::make_unique<XvfbDisplay>(true);
        if (xvfb->Name().empty()) GTEST_SKIP() << "Xvfb did not start";
        for (const char* folder : {"/home", "/tmp", "/bin"}) fs::create_directory(root + folder);
        // The browser: a stand-in on PATH that writes down its environment,
        // under its name only once written whole.
        WriteWholeFile(root + "/bin/xdg-open",
                       "#!/bin/sh\n{ echo \"opened $*\"; env; } > \"$QUILVERN_TEST_OPENED.part\"\n"
                       "mv \"$QUILVERN_TEST_OPENED.part\" \"$QUILVERN_TEST_OPENED\"\n");
        fs::permissions(root + "/bin/xdg-open", fs::perms::owner_all);
        server.Put("/pad.xml", "<XML_DIZ_INFO><Program_Version>1.0</Program_Version><Primary_Download_URL>" +
                                   server.Url("/app.zip") +
                                   "</Primary_Download_URL><Application_Info_URL>http://127.0.0.1:9/info.html"
                                   "</Application_Info_URL></XML_DIZ_INFO>");
    }

    // The wizard on the display, with a bare session's environment.
    ChildProcess::Options Wizard() const
    {
        ChildProcess::Options options;
        options.argv = {TestedProgram("QUILVERN_TEST_BINARY", QUILVERN_BINARY), "-a:Sample App", "-v:1.0",
                        "-p:" + server.Url("/pad.xml")};
        options.env = {{"QT_QPA_PLATFORM", "xcb"},
                       {"DISPLAY", xvfb->Name()},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"XDG_RUNTIME_DIR", std::nullopt},
                       {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                       {"XDG_CACHE_HOME", std::nullopt},
                       {"XDG_CONFIG_HOME", std::nullopt},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"QUILVERN_DEBUG", std::nullopt},
                       {"HOME", root + "/home"},
                       {"TMPDIR", root + "/tmp"},
                       {"PATH", root + "/bin:/usr/bin:/bin"},
                       {"QUILVERN_TEST_OPENED", root + "/opened.txt"}};
        options.workingFolder = root;
        options.stderrFile = root + "/stderr.txt";
        return options;
    }

    // Until the condition holds, or the time is up.
    template <typename Condition> static bool WaitFor(Condition condition, std::chrono::milliseconds limit)
    {
        for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(20ms))
            if (condition()) return true;
        return condition();
    }

    // Clicks at x, y until `done` holds: a click that arrives before the
    // page takes input is lost on a loaded machine. Next does nothing while
    // the wizard works, so a click again is only made once the last has
    // had time to show its effect.
    template <typename Condition> bool ClickUntil(const std::string& window, int x, int y, Condition done) const
    {
        for (int click = 0; click < 10; ++click) {
            xvfb->ClickAndLeave(window, x, y);
            if (WaitFor(done, 3s)) return true;
        }
        return false;
    }

    // The row of buttons at the bottom of the window, once drawn.
    std::string Buttons(const std::string& window) const { return xvfb->SettledPixels(window, 320, 328, 172, 28); }

    FileServer server;
    ScratchFolder scratch{"quilvern-session"};
    const std::string root = scratch.Path();
    std::unique_ptr<XvfbDisplay> xvfb;
};

// Up to date, then the finish page's Web site button: the page opens with
// xdg-open and the wizard ends. Without a bus, the D-Bus library started one
// (dbus-launch, dbus-daemon) that outlived the run and wrote ~/.dbus; and
// the private folder given to the toolkit reached the browser as its
// XDG_RUNTIME_DIR. Where the session has both, they stay as they were.
TEST_F(DesktopSessionProcessTest, ABareSessionKeepsNothingOfTheRun)
{
    struct Case {
        const char* label;
        std::optional<std::string> bus, runtime;
    };
    fs::create_directory(root + "/runtime");
    fs::permissions(root + "/runtime", fs::perms::owner_all);
    const Case cases[] = {{"no bus, no runtime folder", std::nullopt, std::nullopt},
                          {"a desktop session's", "unix:path=" + root + "/no-bus-here", root + "/runtime"}};
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Reaper {
        ~Reaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } reaper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(root + "/opened.txt");
        ChildProcess::Options options = Wizard();
        options.env.push_back({"DBUS_SESSION_BUS_ADDRESS", c.bus});
        options.env.push_back({"XDG_RUNTIME_DIR", c.runtime});
        const std::set<pid_t> before = Children();
        {
            ChildProcess wizard(options);
            const std::string window = xvfb->WizardWindow();
            ASSERT_FALSE(window.empty()) << "no wizard window; it said: " << ReadWholeFile(root + "/stderr.txt");
            // Next and Cancel, as the up-to-date page has them too.
            const std::string welcomeButtons = Buttons(window);
            ASSERT_FALSE(welcomeButtons.empty()) << "the window was not drawn";
            const int fetched = server.Hits("/pad.xml");
            ASSERT_TRUE(ClickUntil(window, 365, 332, [&] { return server.Hits("/pad.xml") > fetched; }))
                << "Next fetched nothing";  // up to date
            // Next: the finish page, where Finish and Web site take their places.
            ASSERT_TRUE(ClickUntil(window, 365, 332, [&] {
                const std::string buttons = Buttons(window);
                return !buttons.empty() && buttons != welcomeButtons;
            })) << "no finish page";
            ASSERT_TRUE(ClickUntil(window, 449, 342, [&] {
                return fs::exists(root + "/opened.txt") || wizard.Wait(0ms).has_value();
            })) << "Web site did nothing";
            EXPECT_EQ(wizard.Wait(30s), ProcessStatus(ExitCode::Done)) << ReadWholeFile(root + "/stderr.txt");
        }
        // What the wizard started has ended (a bus it started would not).
        const auto started = [&] {
            std::set<pid_t> left = Children();
            for (const pid_t pid : before) left.erase(pid);
            return left;
        };
        WaitFor([&] { return started().empty(); }, 10s);

        std::set<pid_t> left = started();
        for (const pid_t pid : left) {
            ADD_FAILURE() << "outlived the run: " << pid << " " << CommandOf(pid);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (const auto& entry : fs::recursive_directory_iterator(root + "/home"))
            ADD_FAILURE() << "written under HOME: " << entry.path();

        const std::string opened = ReadWholeFile(root + "/opened.txt");
        ASSERT_FALSE(opened.empty()) << "the page was not opened";
        EXPECT_NE(opened.find("opened http://127.0.0.1:9/info.html\n"), std::string::npos) << opened;
        EXPECT_EQ(Variable(opened, "XDG_RUNTIME_DIR"), c.runtime);
        EXPECT_EQ(Variable(opened, "DBUS_SESSION_BUS_ADDRESS"), c.bus);
        EXPECT_EQ(Variable(opened, "GSETTINGS_BACKEND"), std::nullopt);
        EXPECT_EQ(Variable(opened, "TMPDIR"), root + "/tmp");
        EXPECT_EQ(ReadWholeFile(root + "/stderr.txt"), "");
    }
}

// The desktop's own folder dialog (GTK's, through Qt's platform theme)
// keeps its settings through dconf, which has no bus to write through in a
// bare session: it said so on stderr, once for each setting.
TEST_F(DesktopSessionProcessTest, TheDesktopsFolderDialogStaysQuietWithoutABus)
{
    server.Put("/pad.xml", "<XML_DIZ_INFO><Program_Version>2.0</Program_Version><Primary_Download_URL>" +
                               server.Url("/app.zip") + "</Primary_Download_URL></XML_DIZ_INFO>");
    server.Put("/app.zip", "the update");
    ChildProcess::Options options = Wizard();
    options.env.push_back({"QT_QPA_PLATFORMTHEME", "gtk3"});
    ChildProcess wizard(options);
    const std::string window = xvfb->WizardWindow();
    ASSERT_FALSE(window.empty()) << "no wizard window";
    const int fetched = server.Hits("/pad.xml");
    ASSERT_TRUE(ClickUntil(window, 365, 332, [&] { return server.Hits("/pad.xml") > fetched; }))
        << "Next fetched nothing";  // an update is available
    // Next: the download, then the folder dialog.
    ASSERT_TRUE(ClickUntil(window, 365, 332, [&] {
        return !xvfb->XDoTool("search --onlyvisible --name '^Select a folder'").empty();
    })) << "no folder dialog";
    std::this_thread::sleep_for(1s);  // time for the dialog to say what it would
    kill(wizard.Pid(), SIGTERM);
    wizard.Wait(10s);
    EXPECT_EQ(ReadWholeFile(root + "/stderr.txt"), "");
}

// With no private folder anywhere (/ and /tmp read-only, TMPDIR not
// usable) the window still opens, to show its error box: Qt then made a
// runtime folder under TMPDIR, or said on stderr that it could not.
TEST_F(DesktopSessionProcessTest, WithoutAPrivateFolderTheToolkitMakesNothingAndSaysNothing)
{
    if (geteuid() != 0 || std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs a mount namespace (root)";
    // Writable by all without the sticky bit: no parent for a private folder.
    const std::string open = root + "/open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    for (const std::string& tmpdir : {open, std::string("/nonexistent")}) {
        SCOPED_TRACE(tmpdir);
        ChildProcess::Options options = Wizard();
        options.env.push_back({"TMPDIR", tmpdir});
        options.env.push_back({"HOME", "/nonexistent"});
        const std::vector<std::string> wizard = options.argv;
        options.argv = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                        // Read-only in this namespace only; TMPDIR stays writable.
                        "mount -o remount,bind,ro / && "
                        "{ ! mountpoint -q /tmp || mount -o remount,bind,ro /tmp; } && "
                        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,rw \"$0\" || exit 90\n"
                        "exec \"$@\"",
                        open};
        options.argv.insert(options.argv.end(), wizard.begin(), wizard.end());
        ChildProcess run(options);
        ASSERT_FALSE(xvfb->WizardWindow().empty()) << ReadWholeFile(root + "/stderr.txt");
        std::this_thread::sleep_for(500ms);  // time for the toolkit to say what it would
        EXPECT_FALSE(run.Wait(0ms).has_value());
        kill(run.Pid(), SIGTERM);
        run.Wait(10s);
        EXPECT_EQ(ReadWholeFile(root + "/stderr.txt"), "");
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(open)) made.push_back(entry.path());
        for (const auto& path : made) ADD_FAILURE() << "made: " << path, fs::remove_all(path);
    }
}

}  // namespace
