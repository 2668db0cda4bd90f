/*
 * Runs DownloadToFile against a loopback server and checks its result together with what ends up
 * on disk. SetUp registers routes that answer well, fail, redirect, stall or drip, and then starts
 * the server; a test points a request at one of them and compares the destination with the body
 * the route sent. The server's log of paths shows where an address or destination was turned down
 * before any request went out. The destination is shared within a test, so some loops remove it
 * first to keep one case from answering for the next.
 */
#include "download_fixture.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Bytes a text-mode or C-string path would damage.
const std::string Payload = std::string("PAD\0\r\n\xff\x80 body\n", 14) + std::string(3000, 'x');
const std::string StatusPage = "<html>this page is not the file</html>";
// Must stay a multiple of 4096: the /unsized route writes whole blocks of that size, 16 of them
// for these 65536 bytes, and would read past the body otherwise.
constexpr std::size_t BigSize = 64 * 1024;

// The letters repeat every 26 bytes, which does not divide 4096: the second block starts at 4096 %
// 26 = 14, an 'o'. A lost block or two neighbours swapped therefore show in a comparison.
std::string BigBody()
{
    std::string body(BigSize, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

class DownloadTest : public LoopbackDownloadTest {
protected:
    // Routes first, then Start, then the secret file. Handlers run only once a test sends a
    // request, so the one that reads secretPath finds it set.
    void SetUp() override
    {
        auto& http = server.Http();
        http.Get("/payload", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Payload, "application/octet-stream");
        });
        http.Get("/empty",
                 [](const httplib::Request&, httplib::Response& response) { response.set_content("", "text/plain"); });
        http.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("server error page", "text/plain");
        });
        // The first hop is relative and the second a full URL, so both forms of Location are
        // followed on the way to /payload.
        http.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/moved-again", 301);
        });
        http.Get("/moved-again", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(server.Url("/payload"), 302);
        });
        http.Get("/loop",
                 [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop", 302); });
        // Captures this instead of a copy of secretPath, which is still empty when the route is
        // registered.
        http.Get("/to-local-file", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file://" + secretPath, 302);
        });
        http.Get("/sized", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(BigBody(), "application/octet-stream");
        });
        // No Content-Length: the body ends when the server closes.
        http.Get("/unsized", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                const std::string body = BigBody();
                for (std::size_t at = 0; at < body.size(); at += 4096)
                    if (!sink.write(body.data() + at, 4096)) return false;
                sink.done();
                return true;
            });
        });
        ServeTrickle("/trickle");
        ServeSilence("/stall");
        // Answers with the status in the path, a page body and no Location.
        http.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1].str());
            response.set_content(StatusPage, "text/html");
        });
        // A valid redirect into one without a Location: the final answer is a 302, so having
        // followed a redirect must not count as success.
        http.Get("/to-bare-redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/status/302", 301);
        });
        // One byte every 200 ms for as long as the client stays: fast enough
        // for the low-speed limit, far too slow to ever finish.
        http.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this](std::size_t, httplib::DataSink& sink) {
                                                      while (server.PauseUnlessStopping(200ms))
                                                          if (!sink.write("d", 1)) return false;
                                                      return false;
                                                  });
        });
        ASSERT_TRUE(server.Start());
        secretPath = scratch.File("secret.txt");
        WriteWholeFile(secretPath, "local secret");
    }

    std::string secretPath;
};

// The old file has 10000 bytes and Payload 3014, so a write that did not truncate would leave a
// tail of 'o'. The empty body then has to replace Payload with a file of size 0, neither keeping
// the old bytes nor removing the file.
TEST_F(DownloadTest, WritesExactBytesAndReplacesOlderContent)
{
    WriteWholeFile(destination, std::string(10000, 'o'));
    ASSERT_TRUE(DownloadToFile(Request("/payload")));
    EXPECT_EQ(ReadWholeFile(destination), Payload);

    ASSERT_TRUE(DownloadToFile(Request("/empty")));
    EXPECT_TRUE(std::filesystem::exists(destination));
    EXPECT_EQ(ReadWholeFile(destination), "");
}

TEST_F(DownloadTest, FollowsRedirectsToTheFinalBody)
{
    ASSERT_TRUE(DownloadToFile(Request("/moved")));
    EXPECT_EQ(ReadWholeFile(destination), Payload);
    EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/moved", "/moved-again", "/payload"}));
}

TEST_F(DownloadTest, ServerErrorsAndEndlessRedirectsFail)
{
    for (const char* path : {"/nothing-here", "/broken", "/loop"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(DownloadToFile(Request(path)));
    }
    // The redirect cap ends the loop after a handful of hops.
    std::size_t loops = 0;
    for (const auto& path : server.Paths()) loops += path == "/loop";
    EXPECT_LE(loops, 12u);
}

// Each /status route sends the same page where a body is allowed, so the status has to separate
// the 3xx cases from 200 and 203.
TEST_F(DownloadTest, OnlyA2xxAnswerIsSuccess)
{
    struct Case {
        const char* path;
        bool expected;
    };
    // clang-format off
    const Case cases[] = {
        {"/status/300", false}, {"/status/302", false}, {"/status/303", false},
        {"/status/304", false}, {"/status/307", false}, {"/to-bare-redirect", false},
        {"/status/200", true},  {"/status/203", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(static_cast<bool>(DownloadToFile(Request(c.path))), c.expected);
        if (c.expected) {
            EXPECT_EQ(ReadWholeFile(destination), StatusPage);
        }
    }
    // A redirect that names where to go is still followed.
    ASSERT_TRUE(DownloadToFile(Request("/moved")));
    EXPECT_EQ(ReadWholeFile(destination), Payload);
}

TEST_F(DownloadTest, RefusedConnectionFails)
{
    // Bound but not listening: the port is ours and every connect is refused.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);

    DownloadRequest request;
    request.Address = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/pad.xml";
    request.Destination = destination;
    const auto started = Clock::now();
    EXPECT_FALSE(DownloadToFile(request));
    // A refusal on loopback comes back at once; the bound catches a client that waits or keeps
    // retrying.
    EXPECT_LT(Clock::now() - started, 5s);
    ::close(holder);
}

// The same file address gives different results by AddressUse: it works from the settings and is
// refused from a PAD. A redirect into a file fails for both, since the server, not the user, chose
// that target.
TEST_F(DownloadTest, LocalFilesOnlyFromTheUsersOwnSettings)
{
    struct Case {
        const char* label;
        std::string address;
        AddressUse use;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"settings may name a local file", "file://" + secretPath, AddressUse::DownloadFromSettings, true},
        {"a downloaded address may not", "file://" + secretPath, AddressUse::DownloadFromPad, false},
        {"no redirect into a local file, downloaded", server.Url("/to-local-file"), AddressUse::DownloadFromPad, false},
        {"no redirect into a local file, settings", server.Url("/to-local-file"), AddressUse::DownloadFromSettings,
         false},
        {"other schemes are not downloads", "dict://127.0.0.1:" + std::to_string(server.Port()) + "/x",
         AddressUse::DownloadFromSettings, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The first case leaves "local secret" in the destination, which would make the later
        // comparisons true by mistake.
        std::filesystem::remove(destination);
        DownloadRequest request;
        request.Address = c.address;
        request.Destination = destination;
        request.Use = c.use;
        EXPECT_EQ(static_cast<bool>(DownloadToFile(request)), c.expected);
        EXPECT_EQ(ReadWholeFile(destination) == "local secret", c.expected);
    }
}

TEST_F(DownloadTest, UnusableDestinationFailsWithoutContactingTheServer)
{
    WriteWholeFile(scratch.File("plain-file"), "x");
    const std::vector<std::string> destinations = {
        scratch.File("missing-folder/download.bin"),
        scratch.File("plain-file/download.bin"),  // parent is a file: fails for root too
        scratch.Folder(),                         // a folder is no file
        "",
        destination + std::string(1, '\0') + "elsewhere",
    };
    for (const auto& target : destinations) {
        SCOPED_TRACE(target);
        DownloadRequest request = Request("/payload");
        request.Destination = target;
        EXPECT_FALSE(DownloadToFile(request));
    }
    // A C string ends at the NUL, so the last target cut short would be destination itself; no
    // file may appear there.
    EXPECT_FALSE(std::filesystem::exists(destination));
    // Nothing was logged during the whole loop: an unusable destination is turned down before a
    // request goes out.
    EXPECT_TRUE(server.Paths().empty());
}

// Writes to /dev/full fail for lack of space, and a failure that shows only late must still fail
// the download. The two bodies, 3014 and 65536 bytes, bring it out at different moments.
TEST_F(DownloadTest, FullDiskFails)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The small body fails only when the file is closed, the large one while written.
    for (const char* path : {"/payload", "/sized"}) {
        SCOPED_TRACE(path);
        DownloadRequest request = Request(path);
        request.Destination = "/dev/full";
        EXPECT_FALSE(DownloadToFile(request));
    }
}

TEST_F(DownloadTest, AddressCutAtNulIsNotFetched)
{
    DownloadRequest request = Request("/payload");
    // Up to the NUL this is the working /payload address, so an address silently cut there would
    // succeed; the empty log shows that nothing was fetched.
    request.Address += std::string(1, '\0') + "/other";
    EXPECT_FALSE(DownloadToFile(request));
    EXPECT_TRUE(server.Paths().empty());
}

TEST_F(DownloadTest, ProgressReportsGrowToTheTotal)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    DownloadRequest request = Request("/sized");
    request.Progress = [&](std::uint64_t progress, std::uint64_t total) {
        reports.emplace_back(progress, total);
        return false;
    };
    ASSERT_TRUE(DownloadToFile(request));
    ASSERT_FALSE(reports.empty());
    // Equal neighbours are allowed, so a report may repeat a value; only a step back fails. With a
    // single report the loop does nothing.
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].first, reports[i - 1].first);
    EXPECT_EQ(reports.back(), std::make_pair(std::uint64_t{BigSize}, std::uint64_t{BigSize}));
    EXPECT_EQ(ReadWholeFile(destination), BigBody());
}

TEST_F(DownloadTest, CancelAtTheFirstReportFails)
{
    int calls = 0;
    DownloadRequest request = Request("/sized");
    request.Progress = [&](std::uint64_t, std::uint64_t) {
        ++calls;
        return true;
    };
    EXPECT_FALSE(DownloadToFile(request));
    // A true from the handler is final: it is not asked a second time.
    EXPECT_EQ(calls, 1);
}

// libcurl is C code, and an exception must not pass through its frames. The throw has to be caught
// before that and turned into a cancel; one that reached this test would fail it.
TEST_F(DownloadTest, ThrowingProgressHandlerCancelsInsteadOfUnwinding)
{
    DownloadRequest request = Request("/sized");
    request.Progress = [](std::uint64_t, std::uint64_t) -> bool { throw std::runtime_error("handler failed"); };
    EXPECT_FALSE(DownloadToFile(request));
}

TEST_F(DownloadTest, CancelDuringASlowTransferStopsIt)
{
    std::uint64_t cancelledAt = 0;
    Clock::time_point cancelTime;
    DownloadRequest request = Request("/trickle");
    request.Progress = [&](std::uint64_t progress, std::uint64_t total) {
        EXPECT_EQ(total, 0u);  // chunked: the total is unknown
        // Lets about eight chunks of 1 KiB through, some 160 ms at one every 20 ms, so the cancel
        // falls in the middle of a running transfer.
        if (progress < 8 * 1024) return false;
        if (cancelledAt == 0) {
            cancelledAt = progress;
            cancelTime = Clock::now();
        }
        return true;
    };
    const auto started = Clock::now();
    EXPECT_FALSE(DownloadToFile(request));
    const auto ended = Clock::now();
    // If the handler never cancelled, cancelTime is still the clock's epoch and the difference
    // below would mean nothing.
    ASSERT_GT(cancelledAt, 0u);
    // The trickle never ends by itself; the margins are for a loaded machine.
    EXPECT_LT(ended - cancelTime, 3s);
    EXPECT_LT(ended - started, 15s);
    // Nothing of the cancelled transfer is left, under either name.
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_FALSE(TemporaryBeside(destination));
}

// The cap is inclusive: 65536 bytes pass a cap of 65536 and fail one of 65535, and 0 means no cap.
// /sized announces its length, while for /unsized the excess shows only as bytes arrive.
TEST_F(DownloadTest, SizeCapWithAndWithoutContentLength)
{
    struct Case {
        const char* path;
        std::uint64_t maxBytes;
        bool expected;
    };
    // clang-format off
    const Case cases[] = {
        {"/sized", BigSize, true},        {"/sized", BigSize - 1, false}, {"/unsized", BigSize, true},
        {"/unsized", BigSize - 1, false}, {"/unsized", 1, false},          {"/sized", 0, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.maxBytes));
        // A file left by a case that succeeded would break the check for absence in the next one.
        std::filesystem::remove(destination);
        DownloadRequest request = Request(c.path);
        request.MaxBytes = c.maxBytes;
        const DownloadResult result = DownloadToFile(request);
        EXPECT_EQ(static_cast<bool>(result), c.expected);
        if (c.expected) {
            EXPECT_EQ(std::filesystem::file_size(destination), BigSize);
        } else {
            EXPECT_EQ(result.Why, DownloadResult::Reason::TooLarge);
            EXPECT_FALSE(std::filesystem::exists(destination));  // not even the first cap's worth
        }
    }
}

TEST_F(DownloadTest, StalledServerHitsTheLowSpeedLimit)
{
    DownloadRequest request = Request("/stall");
    request.LowSpeedSeconds = 2;
    const auto started = Clock::now();
    EXPECT_FALSE(DownloadToFile(request));
    const auto elapsed = Clock::now() - started;
    EXPECT_GE(elapsed, 1500ms);  // it did wait for the limit
    EXPECT_LT(elapsed, 10s);     // and did not wait for the server's 20 s
}

// A byte every 200 ms makes about ten in the 2 s allowed, so the transfer is alive yet has to be
// ended by the limit on its whole duration.
TEST_F(DownloadTest, DrippingServerHitsTheTotalTimeout)
{
    DownloadRequest request = Request("/drip");
    request.TotalTimeoutSeconds = 2;
    const auto started = Clock::now();
    const DownloadResult result = DownloadToFile(request);
    EXPECT_FALSE(result);
    const auto elapsed = Clock::now() - started;
    EXPECT_GE(elapsed, 1500ms);  // the limit is seconds, not less
    EXPECT_LT(elapsed, 10s);
    EXPECT_GT(result.Bytes, 0u);  // bytes did arrive: not a stall
    EXPECT_EQ(result.Why, DownloadResult::Reason::TimedOut);
    EXPECT_FALSE(std::filesystem::exists(destination));

    // A limit the transfer stays within changes nothing.
    request = Request("/sized");
    request.TotalTimeoutSeconds = 30;
    ASSERT_TRUE(DownloadToFile(request));
    EXPECT_EQ(ReadWholeFile(destination), BigBody());
}

}  // namespace
