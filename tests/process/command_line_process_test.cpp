// The real quilvern binary as a script author meets it: the command line as
// given, silent checks without a display, --help and --version, quiet
// output and the diagnostic lines.
#include "build_settings.h"
#include "child_process.h"
#include "loopback_server.h"
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"
#include "tested_binary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace std::string_literals;

namespace {

class CommandLineProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Listening()); }

    void ServePad(const std::string& version, const std::string& extra = "")
    {
        server.Put("/pad.xml", "<XML_DIZ_INFO><Program_Version>" + version +
                                   "</Program_Version><Primary_Download_URL>" + server.Url("/files/app-2.0.zip") +
                                   "</Primary_Download_URL>" + extra + "</XML_DIZ_INFO>");
    }

    std::vector<std::string> Check(std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> parameters = {"-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")};
        parameters.insert(parameters.end(), extra.begin(), extra.end());
        return parameters;
    }

    struct Outcome {
        std::optional<int> Status;  // none: still running after the wait (then ended)
        std::string Out, Err;
    };
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // Offscreen Qt, as in the other process tests, unless a test says otherwise.
    // shellFirst: a shell command run before the wizard in its process (a ulimit).
    Outcome Run(const std::vector<std::string>& parameters, const Environment& env = {},
                std::chrono::milliseconds wait = 20s, const std::string& shellFirst = "")
    {
        ChildProcess::Options options;
        if (!shellFirst.empty()) options.argv = {"/bin/sh", "-c", shellFirst + "; exec \"$0\" \"$@\""};
        options.argv.push_back(TestedBinary());
        options.argv.insert(options.argv.end(), parameters.begin(), parameters.end());
        options.env = {{"QT_QPA_PLATFORM", "offscreen"},
                       {"TMPDIR", root},
                       {"QUILVERN_DEBUG", std::nullopt},
                       {"XDG_RUNTIME_DIR", root}};
        options.env.insert(options.env.end(), env.begin(), env.end());
        options.workingFolder = root;
        options.stdoutFile = root + "/out.txt";
        options.stderrFile = root + "/err.txt";
        Outcome outcome;
        {
            ChildProcess child(options);
            outcome.Status = child.Wait(wait);
        }
        outcome.Out = ReadWholeFile(options.stdoutFile);
        outcome.Err = ReadWholeFile(options.stderrFile);
        return outcome;
    }

    static Environment NoDisplay()
    {
        return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    }

    FileServer server;
    ScratchFolder scratch{"quilvern-cli"};
    const std::string root = scratch.Path();
};

TEST_F(CommandLineProcessTest, QtLookingParametersAloneMeanNoDefaults)
{
    // Any parameter at all turns the self-check off, and "-style=..." starts
    // with "-s": each ends at once with 0 for incomplete settings instead of
    // checking the wizard itself in a window.
    for (const std::vector<std::string>& parameters : {std::vector<std::string>{"-style=fusion"},
                                                       {"-reverse"},
                                                       {"--style=fusion"},
                                                       {"-platform", "offscreen"},
                                                       {"-qwindowtitle", "T"},
                                                       {"-session", "x"},
                                                       {"--display", ":9"},
                                                       {""}}) {
        const auto outcome = Run(parameters, {}, 10s);
        EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::Done)) << parameters.front();
        EXPECT_EQ(outcome.Out + outcome.Err, "") << parameters.front();
    }
}

TEST_F(CommandLineProcessTest, QtLookingParametersReachTheWizardAsWritten)
{
    ServePad("1.0");
    // "-style=fusion" is a silent flag here, so the up-to-date check ends with 0.
    EXPECT_EQ(Run(Check({"-style=fusion"})).Status, ProcessStatus(ExitCode::Done));
    EXPECT_EQ(Run(Check({"-s", "-reverse", "-platform", "nonsense", "--display", ":9", "-qwindowtitle", "T"})).Status,
              ProcessStatus(ExitCode::Done));
    EXPECT_EQ(server.Hits("/pad.xml"), 2);
}

TEST_F(CommandLineProcessTest, SilentChecksWithoutADisplayGiveTheSameStatuses)
{
    ServePad("1.0");
    EXPECT_EQ(Run(Check({"-s"}), NoDisplay()).Status, ProcessStatus(ExitCode::Done)) << "up to date";
    EXPECT_EQ(Run(Check({"-s"}), {{"QT_QPA_PLATFORM", "nonsense"}}).Status, ProcessStatus(ExitCode::Done))
        << "an unusable platform is never started";
    ServePad("");
    EXPECT_EQ(Run(Check({"-s"}), NoDisplay()).Status, ProcessStatus(ExitCode::PadIncomplete)) << "no version";
    EXPECT_EQ(Run({"-a:A", "-v:1", "-p:" + server.Url("/missing.xml"), "-s"}, NoDisplay()).Status,
              ProcessStatus(ExitCode::NoInternet))
        << "no PAD file and no probe answering";
    EXPECT_EQ(Run({"-a:A", "-v:1", "-p:http://127.0.0.1:9/pad.xml", "-s"}, NoDisplay()).Status,
              ProcessStatus(ExitCode::NoInternet));
}

TEST_F(CommandLineProcessTest, AnUpdateWithoutADisplayIsOneLineAndStatusOne)
{
    ServePad("2.0");
    const auto outcome = Run(Check({"-s"}), NoDisplay());
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::UpdateAvailable));
    EXPECT_EQ(outcome.Out, "");
    for (const std::string& part :
         {std::string("Sample App"), std::string("1.0"), std::string("2.0"), server.Url("/files/app-2.0.zip")})
        EXPECT_NE(outcome.Err.find(part), std::string::npos) << part << " in " << outcome.Err;
    EXPECT_EQ(std::count(outcome.Err.begin(), outcome.Err.end(), '\n'), 1) << outcome.Err;
    EXPECT_EQ(server.Hits("/files/app-2.0.zip"), 0);
}

// An error box no display can show has a status of its own, whatever the
// versions: a script never reads it as "an update is available" (1).
TEST_F(CommandLineProcessTest, AnErrorBoxWithoutADisplayIsPrintedWithStatusFour)
{
    for (const std::string version : {"2.0", "1.0"}) {
        ServePad(version, "<Program_Release_Year>2026</Program_Release_Year>"
                          "<Program_Release_Month>1</Program_Release_Month>"
                          "<Program_Release_Day>9th</Program_Release_Day>");
        const auto outcome = Run(Check({"-s"}), NoDisplay());
        EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::ErrorNotShown)) << "PAD version " << version;
        EXPECT_NE(outcome.Err.find("'9th' is not a valid integer value."), std::string::npos) << outcome.Err;
    }
}

// A NUL byte in the quoted value neither ends the line nor reaches the
// terminal raw: it is written as the diagnostics write it.
TEST_F(CommandLineProcessTest, AnErrorQuotingANulByteIsPrintedWhole)
{
    ServePad("2.0", "<Program_Release_Year>2026</Program_Release_Year>"
                    "<Program_Release_Month>1</Program_Release_Month>"
                    "<Program_Release_Day>1\0"
                    "2</Program_Release_Day>"s);
    const auto outcome = Run(Check({"-s"}), NoDisplay());
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::ErrorNotShown));
    EXPECT_NE(outcome.Err.find("quilvern: '1\\x002' is not a valid integer value.\n"), std::string::npos)
        << outcome.Err;
    EXPECT_EQ(outcome.Err.find('\0'), std::string::npos);
}

TEST_F(CommandLineProcessTest, TheWindowWithoutADisplayIsStatusTwo)
{
    ServePad("1.0");
    const auto outcome = Run(Check(), NoDisplay(), 10s);
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::NoDisplay));
    EXPECT_NE(outcome.Err.find("display"), std::string::npos) << outcome.Err;
    EXPECT_EQ(server.Hits("/pad.xml"), 0) << "nothing is fetched for a window that cannot open";
}

TEST_F(CommandLineProcessTest, HelpAndVersion)
{
    const auto help = Run({"--help"}, NoDisplay());
    EXPECT_EQ(help.Status, ProcessStatus(ExitCode::Done));
    EXPECT_NE(help.Out.find("-p:"), std::string::npos);
    for (const auto& entry : ExitCodeMeanings) {
        const std::string status = "\n  " + std::to_string(ProcessStatus(entry.Code)) + " ";
        EXPECT_NE(help.Out.find(status), std::string::npos) << "status" << status << " is listed in:\n" << help.Out;
    }
    EXPECT_EQ(help.Err, "");

    const auto version = Run({"--version"}, NoDisplay());
    EXPECT_EQ(version.Status, ProcessStatus(ExitCode::Done));
    EXPECT_EQ(version.Out, std::string("quilvern ") + quilvern::build::OwnVersion + "\n");

    // Only the exact words: these are ordinary (ignored) parameters.
    EXPECT_EQ(Run({"--HELP"}, NoDisplay()).Out, "");
}

// What a script reads in the user's language, and exactly as before in the
// C locale, whatever LANGUAGE asks (gettext ignores it there).
TEST_F(CommandLineProcessTest, ScriptsReadTheUsersLanguageAndTheCLocaleAsBefore)
{
    const Environment c = {{"LANG", "C"}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}};
    auto with = [](Environment env, const std::string& language) {
        env.emplace_back("LANGUAGE", language);
        return env;
    };
    const Environment german = with({{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}}, "de");
    const Environment french = with({{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}}, "fr");
    auto without = [](Environment env) {
        for (auto& entry : NoDisplay()) env.push_back(entry);
        return env;
    };

    const auto english = Run({"--help"}, without(c));
    EXPECT_TRUE(english.Out.starts_with("Usage: quilvern [-f:settings.ini] [-a:name]")) << english.Out;
    EXPECT_EQ(Run({"--help"}, without(with(c, "de"))).Out, english.Out);
    const auto help = Run({"--help"}, without(german));
    EXPECT_EQ(help.Status, ProcessStatus(ExitCode::Done));
    EXPECT_TRUE(help.Out.starts_with("Aufruf: quilvern [-f:einstellungen.ini]")) << help.Out;
    EXPECT_NE(help.Out.find("  254  stiller Modus: keine Internetverbindung\n"), std::string::npos) << help.Out;

    ServePad("2.0");
    const std::string url = server.Url("/files/app-2.0.zip");
    EXPECT_EQ(Run(Check({"-s"}), without(with(c, "fr"))).Err,
              "quilvern: Sample App: version 2.0 is available (installed: 1.0), download: " + url + "\n");
    const auto update = Run(Check({"-s"}), without(french));
    EXPECT_EQ(update.Status, ProcessStatus(ExitCode::UpdateAvailable));
    EXPECT_EQ(update.Err, "quilvern: Sample App\u00a0: la version 2.0 est disponible (install\u00e9e\u00a0: 1.0), "
                          "t\u00e9l\u00e9chargement\u00a0: " +
                              url + "\n");

    // The error box's text the wizard composes, without a display.
    ServePad("2.0", "<Program_Release_Year>2026</Program_Release_Year><Program_Release_Month>1</Program_Release_Month>"
                    "<Program_Release_Day>9th</Program_Release_Day>");
    EXPECT_NE(Run(Check({"-s"}), without(french))
                  .Err.find("\u00ab\u00a09th\u00a0\u00bb n\u2019est pas un nombre "
                            "entier valide."),
              std::string::npos);
}

TEST_F(CommandLineProcessTest, NormalRunsPrintNothing)
{
    ServePad("2.0");
    // The window appears and waits; nothing is printed meanwhile.
    const auto outcome = Run(Check({"-s"}), {{"XDG_RUNTIME_DIR", std::nullopt}}, 4s);
    EXPECT_FALSE(outcome.Status.has_value());
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "");
}

TEST_F(CommandLineProcessTest, DiagnosticsNameWhatWasFetchedAndDecided)
{
    ServePad("0.9\x1b[31m");
    const auto outcome = Run(Check({"-s"}), {{"QUILVERN_DEBUG", "1"}});
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::Done));
    EXPECT_EQ(outcome.Out, "");
    for (const std::string& part : {std::string("/pad.xml"), std::string("0.9\\x1b[31m"), std::string("exit code 0")})
        EXPECT_NE(outcome.Err.find(part), std::string::npos) << part << " in:\n" << outcome.Err;
    EXPECT_EQ(outcome.Err.find('\x1b'), std::string::npos) << "control characters are escaped";

    const auto refused = Run({"-a:A", "-v:1", "-p:" + server.Url("/missing.xml"), "-s"}, {{"QUILVERN_DEBUG", "1"}});
    EXPECT_EQ(refused.Status, ProcessStatus(ExitCode::NoInternet));
    EXPECT_NE(refused.Err.find("404"), std::string::npos) << refused.Err;
}

// With the author's key, the diagnostics say what each signature proved.
TEST_F(CommandLineProcessTest, DiagnosticsNameTheSignaturesVerdict)
{
    fs::create_directories(root + "/key");
    const MinisignKey author(root + "/key");
    const std::string padText = "<XML_DIZ_INFO><Program_Version>1.0</Program_Version><Primary_Download_URL>" +
                                server.Url("/files/app-2.0.zip") + "</Primary_Download_URL></XML_DIZ_INFO>";
    server.Put("/pad.xml", padText);
    const std::string pad = scratch.Write("key/pad.xml", padText);
    author.Sign(pad);
    server.Put("/pad.xml.minisig", ReadWholeFile(pad + ".minisig"));
    WriteWholeFile(root + "/keyed.ini",
                   "[Quilvern]\r\nAppName=Sample App\r\nVersion=1.0\r\nPadFile=" + server.Url("/pad.xml") +
                       "\r\nPublicKey=" + author.PublicKeyLine() + "\r\n");

    const auto outcome = Run({"-f:keyed.ini", "-s"}, {{"QUILVERN_DEBUG", "1"}});
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::Done)) << outcome.Err;
    EXPECT_EQ(server.Hits("/pad.xml.minisig"), 1);
    EXPECT_NE(outcome.Err.find("signature of \"" + server.Url("/pad.xml") + "\": verified with key id "),
              std::string::npos)
        << outcome.Err;
}

// A full temporary folder is no missing connection (it was reported as
// one, -2): the run goes on in the next folder (/tmp here), and the
// diagnostics say which write failed.
TEST_F(CommandLineProcessTest, DiagnosticsNameALocalFaultAsSuch)
{
    ServePad("1.0");
    const std::string full = root + "/full";
    fs::create_directories(full);
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
    WriteWholeFile(full + "/filler", std::string(128 * 1024, 'f'));  // fills it, up to the last block
    const auto outcome = Run(Check({"-s"}), {{"QUILVERN_DEBUG", "1"}, {"TMPDIR", full}});
    umount(full.c_str());
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::Done)) << outcome.Err;
    EXPECT_NE(outcome.Err.find("into \"" + full + "/quilvern-"), std::string::npos) << outcome.Err;
    EXPECT_NE(outcome.Err.find("write failed: No space left on device"), std::string::npos) << outcome.Err;
    EXPECT_NE(outcome.Err.find("into \"/tmp/quilvern-"), std::string::npos) << outcome.Err;
    EXPECT_EQ(server.Hits("/pad.xml"), 2);
}

// A settings file is read whole up to 16 MiB; a larger one is unreadable
// (a diagnostic line says so), which leaves the settings incomplete.
TEST_F(CommandLineProcessTest, SettingsFilesAreReadUpToSixteenMebibytes)
{
    ServePad("");  // no version: a run that reads the settings ends with 252
    const std::string settings = "[Quilvern]\nAppName=Sample App\nVersion=1.0\nPadFile=" + server.Url("/pad.xml") +
                                 "\nSilent=1\n; " + std::string(2 << 20, 'c') + "\n";
    WriteWholeFile(root + "/big.ini", settings);
    EXPECT_EQ(Run({"-f:big.ini"}, NoDisplay()).Status, ProcessStatus(ExitCode::PadIncomplete))
        << "a 2 MiB settings file";
    EXPECT_EQ(server.Hits("/pad.xml"), 1);

    fs::resize_file(root + "/big.ini", (std::uintmax_t{16} << 20) + 1);  // the rest a hole
    const auto unread = Run({"-f:big.ini"}, {{"QUILVERN_DEBUG", "1"}, {"DISPLAY", std::nullopt}});
    EXPECT_EQ(unread.Status, ProcessStatus(ExitCode::Done)) << "unreadable: the settings are incomplete";
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_NE(unread.Err.find("big.ini\" cannot be read (larger than 16 MiB)"), std::string::npos) << unread.Err;
}

// HTTP_PROXY comes from a request header in a CGI environment: neither
// libcurl nor the desktop's proxy settings (libproxy) may act on it. The
// PAD address names this machine in a form that is not taken for loopback,
// so that the desktop's settings are asked.
TEST_F(CommandLineProcessTest, UpperCaseHttpProxyIsIgnored)
{
    ServePad("1.0");
    LoopbackServer proxy;
    proxy.Http().Get(".*", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    ASSERT_TRUE(proxy.Start());
    Environment environment = {{"HTTP_PROXY", proxy.Url("")}};
    for (const char* name :
         {"no_proxy", "NO_PROXY", "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "ftp_proxy",
          "FTP_PROXY", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "KDE_FULL_SESSION", "XDG_CURRENT_DESKTOP"})
        environment.emplace_back(name, std::nullopt);
    const std::string pad = "http://[::ffff:127.0.0.1]:" + std::to_string(server.Port()) + "/pad.xml";
    const auto outcome = Run({"-a:Sample App", "-v:1.0", "-p:" + pad, "-s"}, environment);
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::Done)) << outcome.Err;
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_EQ(proxy.Paths().size(), 0u) << "the request went through HTTP_PROXY";
}

// What an author tries first: the PAD file on disk, named by its path. It is
// read with the rules of every file (regular, at most 16 MiB), so a pipe
// neither hangs the check nor counts as a PAD file.
TEST_F(CommandLineProcessTest, APadFileOnThisMachineIsRead)
{
    fs::create_directories(root + "/www/sub");
    WriteWholeFile(root + "/www/pad.xml", "<Program_Version>2.0</Program_Version>");  // no download address
    ASSERT_EQ(mkfifo((root + "/www/fifo.xml").c_str(), 0600), 0);
    WriteWholeFile(root + "/www/huge.xml", "<Program_Version>2.0</Program_Version>");
    fs::resize_file(root + "/www/huge.xml", (std::uintmax_t{16} << 20) + 1);

    const struct {
        std::string path;
        ExitCode code;
    } cases[] = {
        {root + "/www/pad.xml", ExitCode::PadIncomplete},
        {"./www/pad.xml", ExitCode::PadIncomplete},
        {"../" + fs::path(root).filename().string() + "/www/pad.xml", ExitCode::PadIncomplete},
        {root + "/www/fifo.xml", ExitCode::NoInternet},
        {root + "/www/huge.xml", ExitCode::NoInternet},
        {root + "/www/missing.xml", ExitCode::NoInternet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run({"-a:Sample App", "-v:1.0", "-p:" + c.path, "-s"}, NoDisplay(), 10s).Status,
                  ProcessStatus(c.code))
            << c.path;
}

// A file: address is the same file named another way: it went to libcurl,
// which opened a pipe and waited for a writer, and read /proc/kmsg until the
// kernel said something, with no limit at all. It now goes through the same
// reader as a path, so the same targets are refused at once.
TEST_F(CommandLineProcessTest, AFileAddressIsReadAsItsPathIs)
{
    fs::create_directories(root + "/www");
    WriteWholeFile(root + "/www/pad.xml", "<Program_Version>2.0</Program_Version>");  // no download address
    ASSERT_EQ(mkfifo((root + "/www/fifo.xml").c_str(), 0600), 0);
    const struct {
        std::string address;
        ExitCode code;
    } cases[] = {
        {"file://" + root + "/www/pad.xml", ExitCode::PadIncomplete},
        {"file://localhost" + root + "/www/pa%64.xml?x#y", ExitCode::PadIncomplete},
        {"FILE:" + root + "/www/pad.xml", ExitCode::PadIncomplete},
        {"file://" + root + "/www/fifo.xml", ExitCode::NoInternet},
        {"file:///proc/kmsg", ExitCode::NoInternet},
        {"file://" + root + "/www/pad.xml%00.txt", ExitCode::NoInternet},
        {"file://elsewhere" + root + "/www/pad.xml", ExitCode::NoInternet},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Run({"-a:Sample App", "-v:1.0", "-p:" + c.address, "-s"}, NoDisplay(), 10s).Status,
                  ProcessStatus(c.code))
            << c.address;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.address;
    }
}

// A limit of this process is no missing connection: a write past ulimit -f
// ended the check by SIGXFSZ, and with few descriptors libcurl could not
// start, which counted as no Internet (254). Both are now errors of their
// own with the system's reason, as an error box would show them.
TEST_F(CommandLineProcessTest, ALimitOfThisProcessIsReportedAsSuch)
{
    ServePad("1.0", "<Program_Description>" + std::string(8000, 'x') + "</Program_Description>");
    const struct {
        const char* limit;
        const char* reason;
    } cases[] = {
        {"ulimit -f 1", "File too large"},
        // Descriptors inherited from the test runner closed first: the
        // limit then leaves the run folder room, and libcurl none.
        {"exec 3>&- 4>&- 5>&- 6>&- 7>&-; ulimit -n 8", "Too many open files"},
    };
    for (const auto& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' own checks need descriptors too (a pipe to test
        // memory): without any they report errors that are none.
        if (std::string_view(c.limit).find("-n") != std::string_view::npos) continue;
#endif
        const auto outcome = Run(Check({"-s"}), NoDisplay(), 20s, c.limit);
        EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::ErrorNotShown)) << c.limit << ": " << outcome.Err;
        EXPECT_EQ(outcome.Err, "quilvern: The check failed on this computer, not on the Internet connection: " +
                                   std::string(c.reason) + ".\n")
            << c.limit;
    }
}

// A host name in another script is sent in its IDNA form. No name is
// looked up: a proxy on loopback takes every request and answers with a PAD
// file that lacks the version (252), so a probe's answer instead gives 253.
TEST_F(CommandLineProcessTest, HostNamesInOtherScriptsAreFetched)
{
    LoopbackServer proxy;
    std::mutex mutex;
    std::vector<std::string> targets;
    proxy.Http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard lock(mutex);
        targets.push_back(request.target);
        response.set_content("<Primary_Download_URL>http://127.0.0.1:9/a.zip</Primary_Download_URL>", "text/xml");
    });
    ASSERT_TRUE(proxy.Start());
    const Environment environment = {
        {"http_proxy", proxy.Url("")}, {"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}};
    const auto outcome =
        Run({"-a:Sample App", "-v:1.0",
             "-p:http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0438\u0441\u043f\u044b\u0442\u0430\u043d\u0438\u0435/"
             "\u043f\u0430\u0434.xml",
             "-s"},
            environment);
    EXPECT_EQ(outcome.Status, ProcessStatus(ExitCode::PadIncomplete));
    const std::lock_guard lock(mutex);
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), "http://xn--e1afmkfd.xn--80akhbyknj4f/%D0%BF%D0%B0%D0%B4.xml");
}

TEST_F(CommandLineProcessTest, OddParametersNeitherCrashNorHang)
{
    ServePad("1.0");
    // Linux passes a single parameter of at most 128 KiB; a 1 MiB value can
    // only arrive through a settings file, which cuts it to 2047 bytes.
    EXPECT_EQ(Run({"-a:" + std::string(128 * 1024 - 8, 'x')}, NoDisplay()).Status, ProcessStatus(ExitCode::Done))
        << "128 KiB, incomplete";
    WriteWholeFile(root + "/long.ini", "[Quilvern]\nAppName=" + std::string((1 << 20) - 200, 'y') +
                                           "\nVersion=1.0\nPadFile=" + server.Url("/pad.xml") + "\nSilent=1\n");
    EXPECT_EQ(Run({"-f:long.ini"}, NoDisplay()).Status, ProcessStatus(ExitCode::Done))
        << "1 MiB name from a settings file";
    EXPECT_EQ(Run(Check({"-s", "-a:\xff\xfe\xc3"}), NoDisplay()).Status, ProcessStatus(ExitCode::Done)) << "not UTF-8";
    EXPECT_EQ(Run(Check({"-s", ""}), NoDisplay()).Status, ProcessStatus(ExitCode::Done)) << "empty parameter";
}

}  // namespace
