// What a download does to the files around its destination: links planted
// under its names are never written through, and only a completed transfer
// puts a file under the final name.
#include "download_fixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Reason = DownloadResult::Reason;
namespace fs = std::filesystem;

const std::string Body = "the update's bytes";

class DownloadFiles : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        destination = scratch.File("setup.exe");
        server.Http().Get("/setup.exe", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Body, "application/octet-stream");
        });
        ServeTrickle("/endless");
        ASSERT_TRUE(server.Start());
    }

    DownloadResult Download(const std::string& path) { return DownloadToFile(Request(path)); }

    static bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

    std::string victim = scratch.File("victim.txt");
};

TEST_F(DownloadFiles, LinkUnderTheDestinationIsReplacedNotWrittenThrough)
{
    // One pointing at a file of the user's, one dangling (writing through it
    // would create its target).
    WriteWholeFile(victim, "the user's own file");
    const std::string missing = scratch.File("created-through-the-link");
    for (const std::string& target : {victim, missing}) {
        SCOPED_TRACE(target);
        fs::remove(destination);
        fs::create_symlink(target, destination);
        const DownloadResult result = Download("/setup.exe");
        ASSERT_TRUE(result) << result.Describe();
        EXPECT_FALSE(IsLink(destination));
        EXPECT_EQ(ReadWholeFile(destination), Body);
    }
    EXPECT_EQ(ReadWholeFile(victim), "the user's own file");
    EXPECT_FALSE(fs::exists(missing));
}

// The body goes to a temporary of fixed short length, so that names up to
// the system's 255 bytes work (a name plus ".part" did not).
TEST_F(DownloadFiles, AnyNameTheSystemAllowsCanBeDownloaded)
{
    for (const std::size_t length : {std::size_t{1}, std::size_t{250}, std::size_t{251}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 1, 'n') + "e";
        DownloadRequest request = Request("/setup.exe");
        request.Destination = scratch.File(name);
        const DownloadResult result = DownloadToFile(request);
        ASSERT_TRUE(result) << result.Describe();
        EXPECT_EQ(ReadWholeFile(request.Destination), Body);
        fs::remove(request.Destination);
        EXPECT_TRUE(fs::is_empty(scratch.Path())) << "a temporary stayed";
    }
}

TEST_F(DownloadFiles, FailureKeepsAnOlderFileAndCreatesNothing)
{
    WriteWholeFile(destination, "an older update");
    EXPECT_EQ(Download("/missing").Why, Reason::HttpStatus);
    EXPECT_EQ(ReadWholeFile(destination), "an older update");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);
}

TEST_F(DownloadFiles, NewFileHasTheModeOfAnyNewFile)
{
    const mode_t old = ::umask(027);
    const DownloadResult result = Download("/setup.exe");
    ::umask(old);
    ASSERT_TRUE(result);
    struct stat info {};
    ASSERT_EQ(::stat(destination.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A download process ended by a signal part-way leaves no file under the
// final name; the next download removes a leftover temporary.
TEST_F(DownloadFiles, KilledDownloadLeavesNothingUnderTheFinalName)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DownloadRequest request;
            request.Address = server.Url("/endless");
            request.Destination = destination;
            DownloadToFile(request);
            ::_exit(0);
        }
        // The transfer is under way once its temporary exists (its bytes
        // may still sit in the output buffer).
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!TemporaryBeside(destination) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(TemporaryBeside(destination));
        std::this_thread::sleep_for(200ms);
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_FALSE(fs::exists(destination));
    }
    ASSERT_TRUE(Download("/setup.exe"));
    EXPECT_EQ(ReadWholeFile(destination), Body);
    EXPECT_FALSE(TemporaryBeside(destination));
}

// A PAD address from the settings may be a path on this machine: read as a
// regular file within the size limit, never a pipe or a device, and never
// for an address from the PAD file.
TEST_F(DownloadFiles, APathFromTheSettingsIsReadAsAFile)
{
    const std::string pad = scratch.Write("pad.xml", "<XML_DIZ_INFO/>");
    fs::create_directory(scratch.File("folder"));
    ASSERT_EQ(mkfifo(scratch.File("fifo").c_str(), 0600), 0);
    WriteWholeFile(scratch.File("big.xml"), std::string(2000, 'b'));
    const std::string fromHere = fs::relative(pad).string();
    ASSERT_TRUE(fromHere.starts_with("../")) << fromHere;

    const struct {
        std::string address;
        AddressUse use;
        Reason why;
    } cases[] = {
        {pad, AddressUse::DownloadFromSettings, Reason::Done},
        {fromHere, AddressUse::DownloadFromSettings, Reason::Done},
        {"./" + fromHere, AddressUse::DownloadFromSettings, Reason::Done},
        {scratch.File("missing.xml"), AddressUse::DownloadFromSettings, Reason::FileUnreadable},
        {scratch.File("folder"), AddressUse::DownloadFromSettings, Reason::FileUnreadable},
        {scratch.File("fifo"), AddressUse::DownloadFromSettings, Reason::FileUnreadable},
        {"/dev/zero", AddressUse::DownloadFromSettings, Reason::FileUnreadable},
        {scratch.File("big.xml"), AddressUse::DownloadFromSettings, Reason::TooLarge},
        {pad, AddressUse::DownloadFromPad, Reason::MalformedAddress},
    };
    for (const auto& c : cases) {
        DownloadRequest request;
        request.Address = c.address;
        request.Destination = destination;
        request.Use = c.use;
        request.MaxBytes = 1000;
        const DownloadResult result = DownloadToFile(request);
        EXPECT_EQ(result.Why, c.why) << c.address << ": " << result.Describe();
        EXPECT_EQ(fs::exists(destination), c.why == Reason::Done) << c.address;
        if (c.why == Reason::Done) {
            EXPECT_EQ(ReadWholeFile(destination), "<XML_DIZ_INFO/>") << c.address;
        }
        fs::remove(destination);
    }

    // Cancel comes before the file is read, as before a connection.
    DownloadRequest cancelled;
    cancelled.Address = pad;
    cancelled.Destination = destination;
    cancelled.Use = AddressUse::DownloadFromSettings;
    cancelled.Progress = [](std::uint64_t, std::uint64_t) { return true; };
    EXPECT_EQ(DownloadToFile(cancelled).Why, Reason::Cancelled);
    EXPECT_FALSE(fs::exists(destination));
}

}  // namespace
