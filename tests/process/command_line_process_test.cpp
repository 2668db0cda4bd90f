// The real quilvern binary as a script author meets it: the command line as
// given, silent checks without a display, --help and --version, quiet
// output and the diagnostic lines.
#include "build_settings.h"
#include "child_process.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "tested_binary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/mount.h>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
    Outcome Run(const std::vector<std::string>& parameters, const Environment& env = {},
                std::chrono::milliseconds wait = 20s)
    {
        ChildProcess::Options options;
        options.argv = {TestedProgram("QUILVERN_TEST_BINARY", QUILVERN_BINARY)};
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
        EXPECT_EQ(outcome.Status, 0) << parameters.front();
        EXPECT_EQ(outcome.Out + outcome.Err, "") << parameters.front();
    }
}

TEST_F(CommandLineProcessTest, QtLookingParametersReachTheWizardAsWritten)
{
    ServePad("1.0");
    // "-style=fusion" is a silent flag here, so the up-to-date check ends with 0.
    EXPECT_EQ(Run(Check({"-style=fusion"})).Status, 0);
    EXPECT_EQ(Run(Check({"-s", "-reverse", "-platform", "nonsense", "--display", ":9", "-qwindowtitle", "T"})).Status,
              0);
    EXPECT_EQ(server.Hits("/pad.xml"), 2);
}

TEST_F(CommandLineProcessTest, SilentChecksWithoutADisplayGiveTheSameStatuses)
{
    ServePad("1.0");
    EXPECT_EQ(Run(Check({"-s"}), NoDisplay()).Status, 0) << "up to date";
    EXPECT_EQ(Run(Check({"-s"}), {{"QT_QPA_PLATFORM", "nonsense"}}).Status, 0)
        << "an unusable platform is never started";
    ServePad("");
    EXPECT_EQ(Run(Check({"-s"}), NoDisplay()).Status, 252) << "no version";
    EXPECT_EQ(Run({"-a:A", "-v:1", "-p:" + server.Url("/missing.xml"), "-s"}, NoDisplay()).Status, 254)
        << "no PAD file and no probe answering";
    EXPECT_EQ(Run({"-a:A", "-v:1", "-p:http://127.0.0.1:9/pad.xml", "-s"}, NoDisplay()).Status, 254);
}

TEST_F(CommandLineProcessTest, AnUpdateWithoutADisplayIsOneLineAndStatusOne)
{
    ServePad("2.0");
    const auto outcome = Run(Check({"-s"}), NoDisplay());
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Out, "");
    for (const std::string& part :
         {std::string("Sample App"), std::string("1.0"), std::string("2.0"), server.Url("/files/app-2.0.zip")})
        EXPECT_NE(outcome.Err.find(part), std::string::npos) << part << " in " << outcome.Err;
    EXPECT_EQ(std::count(outcome.Err.begin(), outcome.Err.end(), '\n'), 1) << outcome.Err;
    EXPECT_EQ(server.Hits("/files/app-2.0.zip"), 0);
}

TEST_F(CommandLineProcessTest, AnErrorBoxWithoutADisplayIsPrintedWithStatusOne)
{
    ServePad("2.0", "<Program_Release_Year>2026</Program_Release_Year><Program_Release_Month>1</Program_Release_Month>"
                    "<Program_Release_Day>9th</Program_Release_Day>");
    const auto outcome = Run(Check({"-s"}), NoDisplay());
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_NE(outcome.Err.find("'9th' is not a valid integer value."), std::string::npos) << outcome.Err;
}

TEST_F(CommandLineProcessTest, TheWindowWithoutADisplayIsStatusTwo)
{
    ServePad("1.0");
    const auto outcome = Run(Check(), NoDisplay(), 10s);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_NE(outcome.Err.find("display"), std::string::npos) << outcome.Err;
    EXPECT_EQ(server.Hits("/pad.xml"), 0) << "nothing is fetched for a window that cannot open";
}

TEST_F(CommandLineProcessTest, HelpAndVersion)
{
    const auto help = Run({"--help"}, NoDisplay());
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("-p:"), std::string::npos);
    EXPECT_NE(help.Out.find("254"), std::string::npos) << "the exit codes are listed";
    EXPECT_EQ(help.Err, "");

    const auto version = Run({"--version"}, NoDisplay());
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("quilvern ") + quilvern::build::OwnVersion + "\n");

    // Only the exact words: these are ordinary (ignored) parameters.
    EXPECT_EQ(Run({"--HELP"}, NoDisplay()).Out, "");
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
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Out, "");
    for (const std::string& part : {std::string("/pad.xml"), std::string("0.9\\x1b[31m"), std::string("exit code 0")})
        EXPECT_NE(outcome.Err.find(part), std::string::npos) << part << " in:\n" << outcome.Err;
    EXPECT_EQ(outcome.Err.find('\x1b'), std::string::npos) << "control characters are escaped";

    const auto refused = Run({"-a:A", "-v:1", "-p:" + server.Url("/missing.xml"), "-s"}, {{"QUILVERN_DEBUG", "1"}});
    EXPECT_EQ(refused.Status, 254);
    EXPECT_NE(refused.Err.find("404"), std::string::npos) << refused.Err;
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
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_NE(outcome.Err.find("into \"" + full + "/quilvern-"), std::string::npos) << outcome.Err;
    EXPECT_NE(outcome.Err.find("write failed: No space left on device"), std::string::npos) << outcome.Err;
    EXPECT_NE(outcome.Err.find("into \"/tmp/quilvern-"), std::string::npos) << outcome.Err;
    EXPECT_EQ(server.Hits("/pad.xml"), 2);
}

TEST_F(CommandLineProcessTest, OddParametersNeitherCrashNorHang)
{
    ServePad("1.0");
    // Linux passes a single parameter of at most 128 KiB; a 1 MiB value can
    // only arrive through a settings file, which cuts it to 2047 bytes.
    EXPECT_EQ(Run({"-a:" + std::string(128 * 1024 - 8, 'x')}, NoDisplay()).Status, 0) << "128 KiB, incomplete";
    WriteWholeFile(root + "/long.ini", "[Quilvern]\nAppName=" + std::string((1 << 20) - 200, 'y') +
                                           "\nVersion=1.0\nPadFile=" + server.Url("/pad.xml") + "\nSilent=1\n");
    EXPECT_EQ(Run({"-f:long.ini"}, NoDisplay()).Status, 0) << "1 MiB name from a settings file";
    EXPECT_EQ(Run(Check({"-s", "-a:\xff\xfe\xc3"}), NoDisplay()).Status, 0) << "not UTF-8";
    EXPECT_EQ(Run(Check({"-s", ""}), NoDisplay()).Status, 0) << "empty parameter";
}

}  // namespace
