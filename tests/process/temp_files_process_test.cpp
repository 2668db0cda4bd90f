// The real quilvern binary and its temporary files: wizards running at once,
// unusable or foreign temporary folders, hostile file names and values.
#include "child_process.h"
#include "loopback_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// QUILVERN_TEST_BINARY runs these tests against another build of the wizard
// (an older one, to see a fault these tests catch).
std::string TestedBinary()
{
    const char* other = std::getenv("QUILVERN_TEST_BINARY");
    return other && *other ? other : QUILVERN_BINARY;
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
    const int expected[3] = {0, 252, 254};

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
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        for (int n = 140 + getpid() % 100; n < 400 && display.empty(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            ChildProcess::Options options;
            options.argv = {"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
            xvfb = std::make_unique<ChildProcess>(options);
            for (int wait = 0; wait < 300 && !fs::exists(socket) && !xvfb->Wait(0ms); ++wait)
                std::this_thread::sleep_for(10ms);
            if (fs::exists(socket)) display = ":" + std::to_string(n);
        }
        if (display.empty()) GTEST_SKIP() << "Xvfb did not start";
    }
    void TearDown() override
    {
        if (xvfb) kill(xvfb->Pid(), SIGTERM), xvfb->Wait(5s);
    }

    // Runs xdotool on our display; its first output line.
    std::string XDoTool(const std::string& arguments) const
    {
        const std::string command = "DISPLAY=" + display + " timeout 20 xdotool " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        char line[256] = {};
        const bool got = fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        std::string text = got ? line : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    std::string display;
    std::unique_ptr<ChildProcess> xvfb;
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
        // A click that arrives before the window takes input is lost (a slow
        // machine, a sanitizer build): click Next again until the download starts.
        for (int click = 0; click < 15 && server.Hits("/x") == downloadsBefore; ++click) {
            XDoTool("mousemove --window " + window + " 365 332 click 1");  // Next
            for (int wait = 0; wait < 100 && server.Hits("/x") == downloadsBefore; ++wait)
                std::this_thread::sleep_for(20ms);
        }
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
    EXPECT_EQ(wizard.Wait(60s), 0);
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
    EXPECT_EQ(wizard.Wait(60s), 3);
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

}  // namespace
