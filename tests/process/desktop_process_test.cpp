// The real wizard on a desktop, used as a person would: Xvfb with openbox
// (without a window manager the window is never active, and keys reach
// nothing), keys to the active window and clicks on the controls through
// xdotool, and a stand-in for xdg-open that writes down what the wizard
// opens. Skipped where Xvfb, openbox or xdotool is missing.
#include "child_process.h"
#include "loopback_server.h"
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "silent_server.h"
#include "steps/exit_code.h"
#include "tested_binary.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quilvern::ExitCode;
using quilvern::ProcessStatus;
using Clock = std::chrono::steady_clock;

namespace {

// Where the controls stand in the window (it is fixed-size).
constexpr int ButtonRow = 342;
constexpr int NextColumn = 365;
constexpr int CancelColumn = 449;  // Cancel, later Web site in its place
constexpr int WebSiteRowX = 238;
constexpr int WebSiteRowY = 178;

std::string Pad(const std::string& version, const std::string& download, const std::string& infoUrl = "")
{
    std::string text = "<XML_DIZ_INFO><Program_Version>" + version + "</Program_Version><Primary_Download_URL>" +
                       download + "</Primary_Download_URL>";
    if (!infoUrl.empty()) text += "<Application_Info_URL>" + infoUrl + "</Application_Info_URL>";
    return text + "</XML_DIZ_INFO>";
}

// "%41" as "A": the opener is handed addresses in their encoded form.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class OnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbDisplay::Available() ||
            std::system("command -v openbox >/dev/null && command -v import >/dev/null") != 0)
            GTEST_SKIP() << "needs Xvfb, openbox, xdotool and ImageMagick's import";
        for (const char* folder : {"tmp", "home", "saved", "bin", "runtime"})
            fs::create_directories(root + "/" + folder);
        fs::permissions(root + "/runtime", fs::perms::owner_all);
        WriteWholeFile(root + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + root + "/opened.txt'\n");
        fs::permissions(root + "/bin/xdg-open", fs::perms::owner_all);

        xvfb = std::make_unique<XvfbDisplay>(true);
        display = xvfb->Name();
        if (display.empty()) GTEST_SKIP() << "Xvfb did not start";
        // A window mapped while openbox starts may never be managed: wait
        // until it runs what it is told to run once it has started.
        const std::string ready = root + "/openbox-ready";
        ChildProcess::Options options;
        options.argv = {"openbox", "--sm-disable", "--startup", "touch '" + ready + "'"};
        options.env = {{"DISPLAY", display}, {"HOME", root + "/home"}};
        windowManager = std::make_unique<ChildProcess>(options);
        if (!WaitFor([&] { return fs::exists(ready); })) GTEST_SKIP() << "openbox did not start";
    }
    void TearDown() override
    {
        wizard.reset();
        windowManager.reset();
        xvfb.reset();
    }

    // The wizard as the user's session starts it; withDisplay false: as a
    // script started where there is none.
    ChildProcess::Options WizardOptions(const std::vector<std::string>& parameters, bool withDisplay = true) const
    {
        ChildProcess::Options options;
        options.argv.push_back(TestedBinary());
        options.argv.insert(options.argv.end(), parameters.begin(), parameters.end());
        const char* path = std::getenv("PATH");
        options.env = {{"QT_QPA_PLATFORM", "xcb"},
                       {"DISPLAY", withDisplay ? std::optional<std::string>(display) : std::nullopt},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"QT_QPA_PLATFORMTHEME", std::nullopt},
                       {"XDG_CURRENT_DESKTOP", std::nullopt},
                       {"DESKTOP_SESSION", std::nullopt},
                       {"BROWSER", std::nullopt},
                       // The step lines tell the test when the wizard waits for it.
                       {"QUILVERN_DEBUG", "1"},
                       {"TMPDIR", root + "/tmp"},
                       {"HOME", root + "/home"},
                       {"XDG_RUNTIME_DIR", root + "/runtime"},
                       // What it keeps between runs goes under HOME.
                       {"XDG_STATE_HOME", std::nullopt},
                       {"PATH", root + "/bin:" + (path ? path : "/usr/bin:/bin")}};
        options.workingFolder = root;
        options.stderrFile = root + "/stderr.txt";
        return options;
    }

    // wrapper: a program that runs the wizard (its arguments before it).
    void Start(const std::vector<std::string>& parameters, const std::vector<std::string>& wrapper = {})
    {
        ChildProcess::Options options = WizardOptions(parameters);
        options.argv.insert(options.argv.begin(), wrapper.begin(), wrapper.end());
        wizard = std::make_unique<ChildProcess>(options);
        window = XDoTool("search --sync --onlyvisible --name '^Quilvern Update Wizard$'");
        ASSERT_FALSE(window.empty()) << "no wizard window";
        // The window manager may still be starting: activation waits for it.
        for (int tries = 0; tries < 50 && XDoTool("getactivewindow") != window; ++tries) {
            XDoTool("windowactivate --sync " + window);
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_EQ(XDoTool("getactivewindow"), window) << "the wizard's window is not active";
        XDoTool("mousemove --window " + window + " 0 0");
        welcomeButtons = Buttons();
        ASSERT_FALSE(welcomeButtons.empty()) << "the window was not drawn";
    }

    // Runs xdotool on our display; its first output line.
    std::string XDoTool(const std::string& arguments) const { return xvfb->XDoTool(arguments); }

    // The process that shows the window; -1 when xdotool cannot tell.
    pid_t WindowPid() const
    {
        const std::string pid = XDoTool("getwindowpid " + window);
        return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
    }
    // Ends that process with the test: strace, started as the wizard's
    // wrapper, leaves the wizard running when it is ended itself.
    struct EndWizard {
        pid_t pid;
        ~EndWizard()
        {
            if (pid > 0) kill(pid, SIGTERM);
        }
    };

    // Keys to the active window, as typed.
    void Keys(const std::string& keys) const { XDoTool("key --delay 80 " + keys); }
    // The pointer then leaves the buttons, so that none is drawn lit.
    void Click(int x, int y) const { xvfb->ClickAndLeave(window, x, y); }
    // Clicks until `done` holds: a click that comes before the page takes
    // input is lost on a loaded machine.
    template <typename Condition> bool ClickUntil(int x, int y, Condition done) const
    {
        for (int click = 0; click < 10; ++click) {
            Click(x, y);
            if (WaitFor(done, 3s)) return true;
        }
        return false;
    }
    // The row of buttons at the bottom of the window, once drawn.
    std::string Buttons() const { return xvfb->SettledPixels(window, 320, 328, 172, 28); }
    void ChooseFolder(const std::string& folder) const
    {
        ASSERT_FALSE(XDoTool("search --sync --onlyvisible --name '^Select a folder to save'").empty())
            << "no folder dialog";
        XDoTool("type --delay 10 '" + folder + "'");
        Keys("Return");
    }
    bool Running() { return !wizard->Wait(0ms).has_value(); }

    struct Outcome {
        std::optional<int> Status;  // none: still running after 20 s (it waits for someone)
        std::string Err;
    };
    // A silent check (-s added) run to its end.
    Outcome Silent(std::vector<std::string> parameters, bool withDisplay)
    {
        parameters.emplace_back("-s");
        ChildProcess::Options options = WizardOptions(parameters, withDisplay);
        options.stderrFile = root + "/silent.txt";
        ChildProcess run(options);
        const std::optional<int> status = run.Wait(20s);
        return {status, ReadWholeFile(root + "/silent.txt")};
    }

    // Return to start the check, or, where the window has not taken the
    // keyboard yet (a window manager may still be handing it over), a click
    // on Next; then waits until the versions are compared and the page waits
    // for the user.
    void StartTheCheck()
    {
        const int before = server.Hits("/pad.xml");
        Keys("Return");
        for (int tries = 0; tries < 5 && !WaitFor([&] { return server.Hits("/pad.xml") > before; }, 2s); ++tries)
            Click(NextColumn, ButtonRow);
        ASSERT_GT(server.Hits("/pad.xml"), before) << "neither Return nor Next started the check; the wizard said:\n"
                                                   << ReadWholeFile(root + "/stderr.txt");
        ASSERT_TRUE(WaitFor([&] {
            return ReadWholeFile(root + "/stderr.txt").find("quilvern: versions: ") != std::string::npos;
        })) << "the versions were not compared";
        // The page is filled in and the default button focused right after:
        // Next and Cancel look as on the welcome page again.
        ASSERT_TRUE(WaitFor([&] { return Buttons() == welcomeButtons; })) << "Next did not take the focus again";
    }

    // Until the condition holds, or the time is up.
    template <typename Condition> static bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s)
    {
        for (const auto until = Clock::now() + limit; Clock::now() < until; std::this_thread::sleep_for(20ms))
            if (condition()) return true;
        return condition();
    }

    // What the wizard opened so far, decoded, one per line.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> lines;
        const std::string text = ReadWholeFile(root + "/opened.txt");
        for (std::size_t start = 0; start < text.size();) {
            const auto end = text.find('\n', start);
            lines.push_back(Unescaped(text.substr(start, end - start)));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    FileServer server;
    ScratchFolder scratch{"quilvern-desktop"};
    const std::string root = scratch.Path();
    std::string display;
    std::string window;
    std::string welcomeButtons;
    std::unique_ptr<XvfbDisplay> xvfb;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> wizard;
};

// Next is disabled while the update downloads, and Qt hands the focus on to
// Cancel: Enter pressed twice to get going, or Space, cancelled the download
// and closed the wizard with status 0. They now do nothing; Escape cancels.
TEST_F(OnDesktop, EnterAndSpaceDuringTheDownloadDoNotCancelIt)
{
    // Pieces of 1000 bytes, 15 ms apart: 200 of them (about 3 s) to be
    // saved, 4000 (a minute) for the one Escape has to cancel.
    LoopbackServer slow;
    for (const auto& [path, pieces] : {std::pair{"/update.zip", 200}, std::pair{"/long.zip", 4000}}) {
        slow.Http().Get(path, [&slow, pieces](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(static_cast<std::size_t>(pieces) * 1000, "application/octet-stream",
                                          [&slow](std::size_t, std::size_t, httplib::DataSink& sink) {
                                              if (!slow.PauseUnlessStopping(15ms)) return false;
                                              const std::string piece(1000, 'u');
                                              return sink.write(piece.data(), piece.size());
                                          });
        });
    }
    ASSERT_TRUE(slow.Start());

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Enter and Space");
        const std::string path = escape ? "/long.zip" : "/update.zip";
        server.Put("/pad.xml", Pad("2.0", slow.Url(path)));
        Start({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")});
        StartTheCheck();
        Keys("Return");  // the download
        ASSERT_TRUE(WaitFor([&] { return slow.Hits(path) > 0; }));
        // The download page: Next disabled, the focus off the buttons.
        ASSERT_TRUE(WaitFor([&] {
            const std::string buttons = Buttons();
            return !buttons.empty() && buttons != welcomeButtons;
        })) << "no download page";
        if (escape) {
            const auto pressed = Clock::now();
            Keys("Escape");
            // Well before the download could end, with a margin for a
            // loaded machine.
            EXPECT_EQ(wizard->Wait(20s), ProcessStatus(ExitCode::Done)) << "Escape did not cancel the download";
            EXPECT_LT(Clock::now() - pressed, 20s);
            continue;
        }
        Keys("Return Return space KP_Enter Return");
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(Running()) << "the keys ended the wizard";
        ChooseFolder(root + "/saved");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(root + "/saved/update.zip"); }));
        EXPECT_EQ(fs::exists(root + "/saved/update.zip") ? fs::file_size(root + "/saved/update.zip") : 0u, 200000u);
        EXPECT_TRUE(Running());
        wizard.reset();
    }
}

// Qt takes the first thread that touches it for its main thread. The
// session bus was connected on a thread started before the application
// object: where that thread got to Qt first (a busy machine), the window
// came up and took no click, and Qt said "QApplication was not created in
// the main() thread". Each thread's creator held back after the clone
// (strace) lets every new thread run first.
TEST_F(OnDesktop, TheWindowAnswersWhicheverThreadRunsFirst)
{
    if (std::system("strace -o /dev/null -e trace=none true 2>/dev/null") != 0) GTEST_SKIP() << "needs strace";
    server.Put("/pad.xml", Pad("1.0", server.Url("/files/app.zip")));
    Start(
        {"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")},
        {"strace", "-f", "-o", "/dev/null", "-e", "trace=clone,clone3", "-e", "inject=clone,clone3:delay_exit=300000"});
    const EndWizard end{WindowPid()};
    ASSERT_GT(end.pid, 0);
    StartTheCheck();
    EXPECT_EQ(ReadWholeFile(root + "/stderr.txt").find("not created in the main() thread"), std::string::npos)
        << ReadWholeFile(root + "/stderr.txt");
}

// An old release's genuine update served for a newer PAD file, where file
// names carry no version: its trusted comment names version 1.9 where the
// PAD file announces 2.0, so it is deleted unsaved. Named 2.0, it is saved.
TEST_F(OnDesktop, AnUpdateSignedForAnotherVersionIsNotSaved)
{
    fs::create_directories(root + "/keys");
    fs::create_directories(root + "/release");
    const MinisignKey author(root + "/keys");
    const std::string update = "the update's bytes";
    const std::string file = scratch.Write("release/setup.zip", update);
    const std::string pad = Pad("2.0", server.Url("/files/setup.zip"));
    const std::string padFile = scratch.Write("release/pad.xml", pad);
    author.Sign(padFile);
    server.Put("/pad.xml", pad);
    server.Put("/pad.xml.minisig", ReadWholeFile(padFile + ".minisig"));
    server.Put("/files/setup.zip", update);
    const std::string keyed = scratch.Write("keyed.ini", "[Quilvern]\nPublicKey=" + author.PublicKeyLine() + "\n");
    for (const char* version : {"1.9", "2.0"}) {
        SCOPED_TRACE(version);
        MinisignKey::Options options;
        options.TrustedComment = std::string("timestamp:1700000000\tfile:setup.zip\tversion:") + version;
        author.Sign(file, options);
        server.Put("/files/setup.zip.minisig", ReadWholeFile(file + ".minisig"));
        fs::remove_all(root + "/saved");
        fs::create_directories(root + "/saved");
        Start({"-f:" + keyed, "-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")});
        StartTheCheck();
        Keys("Return");
        if (std::string(version) == "2.0") {
            ChooseFolder(root + "/saved");
            EXPECT_TRUE(WaitFor([&] { return fs::exists(root + "/saved/setup.zip"); })) << "the update was not saved";
        } else {
            EXPECT_TRUE(WaitFor([&] {
                return ReadWholeFile(root + "/stderr.txt").find("names version:1.9") != std::string::npos;
            })) << ReadWholeFile(root + "/stderr.txt");
            std::this_thread::sleep_for(500ms);
            EXPECT_TRUE(XDoTool("search --onlyvisible --name '^Select a folder to save'").empty())
                << "the folder dialog opened for the old release";
            EXPECT_TRUE(fs::is_empty(root + "/saved"));
        }
        wizard.reset();
    }
}

// Against a server that takes the connection and never answers, the window
// froze while the PAD file was fetched, and a click on Cancel acted when the
// fetch gave up (a minute later). It now acts at once.
TEST_F(OnDesktop, CancelDuringThePadFetchActsAtOnce)
{
    SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    Start({"-a:Sample App", "-v:1.0", "-p:" + silent.Url("/pad.xml")});
    Click(NextColumn, ButtonRow);
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(Running());
    const auto clicked = Clock::now();
    Click(CancelColumn, ButtonRow);
    // Well before the fetch gives up, with a margin for a loaded machine.
    EXPECT_EQ(wizard->Wait(20s), ProcessStatus(ExitCode::Done))
        << "Cancel did not end the wizard within 20 s; it said:\n"
        << ReadWholeFile(root + "/stderr.txt");
    EXPECT_LT(Clock::now() - clicked, 20s);
}

// A program that calls the wizard silently at each start showed the same
// update every time. The user checks "Do not remind me of this version"
// (Alt+R) and cancels: silent checks of that version end with 0 and show
// nothing, with a display or without; a newer version is offered again, and
// a damaged entry counts as none.
TEST_F(OnDesktop, ASkippedVersionKeepsSilentChecksQuietUntilANewerOne)
{
    server.Put("/pad.xml", Pad("2.0", server.Url("/files/app-2.0.zip")));
    const std::vector<std::string> parameters = {"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")};
    Start(parameters);
    StartTheCheck();
    Keys("alt+r Escape");
    ASSERT_EQ(wizard->Wait(10s), ProcessStatus(ExitCode::Done)) << ReadWholeFile(root + "/stderr.txt");
    const std::string folder = root + "/home/.local/state/quilvern";
    std::vector<fs::path> entries;
    for (const auto& item : fs::directory_iterator(folder)) entries.push_back(item.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename().string().rfind("skipped-version-", 0), 0u) << entries[0];
    EXPECT_NE(ReadWholeFile(entries[0].string()).find("2.0"), std::string::npos);
    EXPECT_EQ(fs::status(entries[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    for (const bool withDisplay : {false, true}) {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        const Outcome quiet = Silent(parameters, withDisplay);
        EXPECT_EQ(quiet.Status, ProcessStatus(ExitCode::Done)) << quiet.Err;
        EXPECT_NE(quiet.Err.find("this version was skipped, nothing is shown"), std::string::npos) << quiet.Err;
        EXPECT_EQ(quiet.Err.find("is available"), std::string::npos) << quiet.Err;
    }
    EXPECT_EQ(XDoTool("search --onlyvisible --name '^Quilvern Update Wizard$'"), "");

    server.Put("/pad.xml", Pad("2.1", server.Url("/files/app-2.1.zip")));
    const Outcome newer = Silent(parameters, false);
    EXPECT_EQ(newer.Status, ProcessStatus(ExitCode::UpdateAvailable)) << newer.Err;
    EXPECT_NE(newer.Err.find("version 2.1 is available"), std::string::npos) << newer.Err;

    server.Put("/pad.xml", Pad("2.0", server.Url("/files/app-2.0.zip")));
    WriteWholeFile(entries[0].string(), "\x01\x02 damaged");
    fs::permissions(entries[0], fs::perms::owner_read | fs::perms::owner_write);
    const Outcome damaged = Silent(parameters, false);
    EXPECT_EQ(damaged.Status, ProcessStatus(ExitCode::UpdateAvailable)) << damaged.Err;
}

// PAD files often write the web site without http://; it opens as http://...
// from the web site row and the Web site button. An "&lt;" of the address
// opens as written, as the row shows it.
TEST_F(OnDesktop, WebSiteAddressesOpenFromTheRowAndTheButton)
{
    const std::pair<std::string, std::string> cases[] = {
        {"www.sample.example/info", "http://www.sample.example/info"},
        {"http://www.sample.example/a&lt;b", "http://www.sample.example/a&lt;b"},
    };
    for (const auto& [infoUrl, opens] : cases) {
        SCOPED_TRACE(infoUrl);
        fs::remove(root + "/opened.txt");
        server.Put("/pad.xml", Pad("1.0", server.Url("/files/app.zip"), infoUrl));
        Start({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")});
        StartTheCheck();  // up to date, the rows shown
        Click(WebSiteRowX, WebSiteRowY);
        EXPECT_TRUE(WaitFor([&] { return Opened().size() == 1; }, 5s)) << "the web site row opened nothing";
        // Next: the thank-you page, then the finish page with Web site.
        const std::string upToDate = Buttons();
        ASSERT_TRUE(ClickUntil(NextColumn, ButtonRow, [&] {
            const std::string buttons = Buttons();
            return !buttons.empty() && buttons != upToDate;
        })) << "no finish page";
        EXPECT_TRUE(ClickUntil(CancelColumn, ButtonRow, [&] { return Opened().size() == 2 || !Running(); }))
            << "the Web site button opened nothing";
        EXPECT_EQ(Opened(), (std::vector<std::string>{opens, opens}));
        EXPECT_EQ(wizard->Wait(20s), ProcessStatus(ExitCode::Done));
    }
}

// The saved name is the last segment of the address's path, decoded, as
// browsers name a download; the instructions' link opens the file saved.
TEST_F(OnDesktop, TheUpdateIsSavedUnderItsDecodedNameAndItsLinkOpensIt)
{
    server.Put("/files/\xD0\xB7\xD0\xB0-2.1.tar.gz", "the update");
    server.Put("/files/a&lt;b.zip", "the other update");
    const struct {
        std::string address;
        std::string saved;
    } cases[] = {
        {server.Url("/files/%D0%B7%D0%B0-2.1.tar.gz?source=pad"), "\xD0\xB7\xD0\xB0-2.1.tar.gz"},
        {server.Url("/files/a&lt;b.zip"), "a&lt;b.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        fs::remove(root + "/opened.txt");
        server.Put("/pad.xml", Pad("2.0", c.address));
        Start({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")});
        StartTheCheck();
        Keys("Return");
        ChooseFolder(root + "/saved");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(root + "/saved/" + c.saved); }))
            << "not saved under its name; the folder holds: " << [&] {
                   std::string names;
                   for (const auto& entry : fs::directory_iterator(root + "/saved"))
                       names += entry.path().filename().string() + " ";
                   return names;
               }();
        // The saved path is the link on the third line of the instructions.
        EXPECT_TRUE(ClickUntil(170, 124, [&] { return Opened().size() == 1; })) << "the link opened nothing";
        EXPECT_EQ(Opened(), (std::vector<std::string>{"file://" + root + "/saved/" + c.saved}));
        wizard.reset();
    }
}

// The chosen folder sat in a folder another user may write. While the copy
// ran, that user renamed it and put a link to the victim's own folder in its
// place: the rename by path then replaced the victim's file of that name.
// The folder is now held open from the moment it is chosen, so the update
// lands in the folder chosen, wherever it has been moved. The sync before
// the rename is held back (strace) to make the moment certain.
TEST_F(OnDesktop, AChosenFolderSwappedForALinkDuringTheCopyKeepsTheUpdate)
{
    if (std::system("strace -o /dev/null -e trace=none true 2>/dev/null") != 0) GTEST_SKIP() << "needs strace";
    const std::string update(300 * 1000, 'u');
    server.Put("/files/setup.zip", update);
    server.Put("/pad.xml", Pad("2.0", server.Url("/files/setup.zip")));
    const std::string shared = root + "/shared";
    const std::string project = root + "/home/project";
    fs::create_directories(shared + "/dl");
    fs::create_directories(project);
    WriteWholeFile(project + "/setup.zip", "the victim's own file");

    Start({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")},
          {"strace", "-f", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_enter=3000000"});
    const EndWizard end{WindowPid()};
    ASSERT_GT(end.pid, 0);
    StartTheCheck();
    Keys("Return");
    ChooseFolder(shared + "/dl");
    // The temporary complete in the folder: the sync is being held back.
    auto written = [&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(shared + "/dl", ignored))
            if (entry.path().filename().string().starts_with(".quilvern-") && entry.file_size(ignored) == update.size())
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(written)) << "no complete temporary in the chosen folder";
    fs::rename(shared + "/dl", shared + "/moved");
    fs::create_directory_symlink(project, shared + "/dl");

    EXPECT_TRUE(WaitFor([&] { return fs::exists(shared + "/moved/setup.zip"); }))
        << "the update is not in the folder chosen";
    EXPECT_TRUE(ReadWholeFile(project + "/setup.zip") == "the victim's own file") << "written through the link";
    EXPECT_TRUE(ReadWholeFile(shared + "/moved/setup.zip") == update) << "not the update";
}

// The dialog starts in the download folder of user-dirs.dirs, read as the
// shell reads it: "\$HOME/x" is the literal text "$HOME/x", no folder at
// all (the start is then ~/Downloads), not ~/x; a line with a NUL is no
// line. Return in the dialog takes the folder it starts in.
TEST_F(OnDesktop, TheFolderDialogStartsWhereTheShellReadsUserDirs)
{
    server.Put("/files/setup.zip", "the update");
    server.Put("/pad.xml", Pad("2.0", server.Url("/files/setup.zip")));
    const std::string home = root + "/home";
    const struct {
        const char* name;
        std::string userDirs;
    } cases[] = {
        {"an escaped $", "XDG_DOWNLOAD_DIR=\"\\$HOME/x\"\n"},
        {"a NUL", std::string("XDG_DOWNLOAD_DIR=\"$HOME/x\0/../y\"\n", 33)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"x", "y", "Downloads"}) {
            fs::remove_all(home + "/" + folder);
            fs::create_directories(home + "/" + folder);
        }
        fs::create_directories(home + "/.config");
        WriteWholeFile(home + "/.config/user-dirs.dirs", c.userDirs);
        Start({"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")});
        StartTheCheck();
        Keys("Return");
        ASSERT_FALSE(XDoTool("search --sync --onlyvisible --name '^Select a folder to save'").empty())
            << "no folder dialog";
        std::this_thread::sleep_for(500ms);
        Keys("Return");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(home + "/Downloads/setup.zip"); }, 5s));
        EXPECT_FALSE(fs::exists(home + "/x/setup.zip"));
        EXPECT_FALSE(fs::exists(home + "/y/setup.zip"));
        wizard.reset();
    }
}

}  // namespace
