// The real quilvern binary, started as a user or a script would start it.
#include "build_settings.h"
#include "fileversion/file_version.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Environment changes for one run: a name with a value sets it, without
// one removes it.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Outcome {
    std::optional<int> status;  // exit status as a POSIX parent sees it; none: still running
};

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root + "/tmp");
        ASSERT_TRUE(server.Listening());
    }

    // Runs the binary; gives up waiting after `wait` and ends it.
    Outcome Run(const std::string& binary, const std::vector<std::string>& parameters,
                std::chrono::milliseconds wait = 20s, const Environment& environment = {})
    {
        const pid_t child = fork();
        if (child == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("TMPDIR", (root + "/tmp").c_str(), 1);
            for (const auto& [name, value] : environment) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            if (chdir(root.c_str()) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const auto& p : parameters) argv.push_back(const_cast<char*>(p.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + wait;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, &status, WNOHANG) == child)
                return {WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::optional<int>(-1)};
            std::this_thread::sleep_for(20ms);
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return {};
    }
    Outcome Run(const std::vector<std::string>& parameters, std::chrono::milliseconds wait = 20s,
                const Environment& environment = {})
    {
        return Run(QUILVERN_BINARY, parameters, wait, environment);
    }

    void ServePad(const std::string& version, const std::string& download)
    {
        server.Put("/pad.xml", "<XML_DIZ_INFO><Program_Info><Program_Version>" + version +
                                   "</Program_Version></Program_Info><Web_Info><Download_URLs><Primary_Download_URL>" +
                                   download + "</Primary_Download_URL></Download_URLs></Web_Info></XML_DIZ_INFO>");
    }

    std::vector<std::string> Silent(const std::string& pad) { return {"-a:Sample App", "-v:1.0", "-p:" + pad, "-s"}; }

    FileServer server;
    ScratchFolder scratch{"quilvern-process"};
    const std::string root = scratch.Path();
};

TEST_F(ProcessTest, IncompleteSettingsExitAtOnceWithoutNetwork)
{
    ServePad("2.0", server.Url("/update.zip"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"-a:Sample App", "-p:" + server.Url("/pad.xml")}).status, ProcessStatus(ExitCode::Done));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

TEST_F(ProcessTest, SilentExitStatuses)
{
    ServePad("1.0", server.Url("/update.zip"));
    EXPECT_EQ(Run(Silent(server.Url("/pad.xml"))).status, ProcessStatus(ExitCode::Done)) << "up to date";

    ServePad("", server.Url("/update.zip"));
    EXPECT_EQ(Run(Silent(server.Url("/pad.xml"))).status, ProcessStatus(ExitCode::PadIncomplete))
        << "no version in the PAD file";

    ServePad("2.0", "");
    EXPECT_EQ(Run(Silent(server.Url("/pad.xml"))).status, ProcessStatus(ExitCode::PadIncomplete))
        << "no download address";

    // Nothing listens on port 9 of loopback, nor on the probe ports here.
    EXPECT_EQ(Run(Silent("http://127.0.0.1:9/pad.xml")).status, ProcessStatus(ExitCode::NoInternet)) << "no connection";
    EXPECT_EQ(server.Hits("/update.zip"), 0);
}

TEST_F(ProcessTest, SilentMissingPadWithAnsweringProbeIsMinusThree)
{
    FileServer probe(PortOf(quilvern::build::ProbeUrl1));
    ASSERT_TRUE(probe.Listening());
    probe.Put("/robots.txt", "User-agent: *\n");
    EXPECT_EQ(Run(Silent(server.Url("/missing.xml"))).status, ProcessStatus(ExitCode::PadNotAvailable));
    EXPECT_EQ(server.Hits("/missing.xml"), 1);
    EXPECT_EQ(probe.Hits("/robots.txt"), 1);
}

TEST_F(ProcessTest, SilentNewerVersionShowsTheWindowAndWaits)
{
    ServePad("2.0", server.Url("/update.zip"));
    const Outcome outcome = Run(Silent(server.Url("/pad.xml")), 4s);
    EXPECT_FALSE(outcome.status.has_value()) << "ended with " << outcome.status.value_or(0);
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_EQ(server.Hits("/update.zip"), 0);  // waits for Next before downloading
}

// A silent check that ends without showing the window needs no display and
// no toolkit: with no display at all, and with a platform plugin that does
// not exist (the toolkit would abort on it), it still ends with its code.
TEST_F(ProcessTest, SilentCheckWithoutWindowNeedsNoDisplay)
{
    const Environment noDisplay{
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    const Environment badPlatform{
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "nonsense"}};
    for (const Environment* environment : {&noDisplay, &badPlatform}) {
        SCOPED_TRACE(environment == &noDisplay ? "no display" : "platform plugin that does not exist");
        ServePad("1.0", server.Url("/update.zip"));
        EXPECT_EQ(Run(Silent(server.Url("/pad.xml")), 20s, *environment).status, ProcessStatus(ExitCode::Done))
            << "up to date";
        ServePad("", server.Url("/update.zip"));
        EXPECT_EQ(Run(Silent(server.Url("/pad.xml")), 20s, *environment).status, ProcessStatus(ExitCode::PadIncomplete))
            << "no version";
        EXPECT_EQ(Run(Silent("http://127.0.0.1:9/pad.xml"), 20s, *environment).status,
                  ProcessStatus(ExitCode::NoInternet))
            << "no connection";
        EXPECT_EQ(Run({"-a:Sample App", "-s"}, 20s, *environment).status, ProcessStatus(ExitCode::Done))
            << "incomplete settings";
    }
}

// The other way round: the window must appear for an update, so the
// toolkit is started then, and fails on a platform plugin that does not exist.
TEST_F(ProcessTest, SilentCheckThatFindsAnUpdateStartsTheToolkit)
{
    ServePad("2.0", server.Url("/update.zip"));
    const Outcome outcome = Run(Silent(server.Url("/pad.xml")), 20s, {{"QT_QPA_PLATFORM", "nonsense"}});
    ASSERT_TRUE(outcome.status.has_value());
    EXPECT_NE(*outcome.status, ProcessStatus(ExitCode::Done));
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
}

// Parameters are the wizard's alone: Qt never sees them, so an option Qt
// would act on is just a parameter that matches no option, also once the
// window is made.
TEST_F(ProcessTest, ParametersAreNotGivenToTheToolkit)
{
    ServePad("2.0", server.Url("/update.zip"));
    std::vector<std::string> parameters = Silent(server.Url("/pad.xml"));
    parameters.insert(parameters.begin(), {"-platform", "nonsense"});
    const Outcome outcome = Run(parameters, 4s);
    EXPECT_FALSE(outcome.status.has_value()) << "ended with " << outcome.status.value_or(0);
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
}

TEST_F(ProcessTest, SettingsFileBesideTheProgramIsRead)
{
    const std::string binary = root + "/quilvern";
    fs::copy_file(QUILVERN_BINARY, binary);
    fs::permissions(binary, fs::perms::owner_all);
    ServePad("1.0", server.Url("/update.zip"));
    std::ofstream(root + "/quilvern.ini")
        << "[Quilvern]\r\nAppName=Sample App\r\nVersion=1.0\r\nPadFile=" << server.Url("/pad.xml")
        << "\r\nSilent=1\r\n";
    EXPECT_EQ(Run(binary, {}).status, ProcessStatus(ExitCode::Done));
    EXPECT_EQ(server.Hits("/pad.xml"), 1);

    // A named settings file overrides the one beside the program.
    ServePad("", "");
    std::ofstream(root + "/other.ini") << "[quilvern]\nappname=Other\nversion=1.0\npadfile=" << server.Url("/pad.xml")
                                       << "\nsilent=0x1\n";
    EXPECT_EQ(Run(binary, {"-f:other.ini"}).status, ProcessStatus(ExitCode::PadIncomplete));
}

TEST(OwnVersion, TheWizardCarriesTheProjectVersion)
{
    const auto version = ReadFileVersionOfFile(QUILVERN_BINARY);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(std::to_string(version->Major) + "." + std::to_string(version->Minor) + "." +
                  std::to_string(version->Release) + "." + std::to_string(version->Build),
              quilvern::build::OwnVersion);
}

}  // namespace
