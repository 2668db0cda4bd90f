// Each way a download can end, with the reason it reports and nothing left
// behind under the destination's name or as a temporary beside it.
#include "download_fixture.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using Reason = DownloadResult::Reason;
namespace fs = std::filesystem;

// Holds, besides the routes, a socket that has to outlive the call that made it.
class DownloadOutcome : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        auto& http = server.Http();
        // The size matters: 5000 bytes are one more than the 4999 allowed by the cap case, and the
        // text expected from Describe names the same number.
        http.Get("/payload", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(5000, 'p'), "application/octet-stream");
        });
        // The pattern admits digits only, so stoi has a number to read. No Location header is set,
        // which makes /status/302 a redirect that leads nowhere.
        http.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1].str());
            response.set_content("<html>not the file</html>", "text/html");
        });
        // Redirects to itself, so only the client's own limit on redirects ends the download; the
        // last answer seen is a 302, which the table expects as the status.
        http.Get("/loop",
                 [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop", 302); });
        http.Get("/to-local-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/hostname", 302);
        });
        ServeSilence("/stall");
        ASSERT_TRUE(server.Start());
    }

    // A loopback port that refuses every connection: bound, not listening.
    int RefusingPort()
    {
        // Kept in the member and not closed here: while the socket stays bound, no other process
        // can take the port and start to accept connections on it.
        refusing = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the system pick a free one; getsockname then
        // reveals which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void TearDown() override
    {
        // A test that never asked for a refusing port still holds -1 here and has nothing to
        // close.
        if (refusing >= 0) ::close(refusing);
    }

    int refusing = -1;
};

TEST_F(DownloadOutcome, EachFailureNamesItsReasonAndLeavesNoFile)
{
    // Designated initializers must keep the order of these fields. A row can leave out what has a
    // default: an empty destination means the fixture's own, and a status of 0 means no HTTP
    // answer came.
    struct Case {
        const char* label;
        std::string address;
        Reason why;
        long status = 0;
        AddressUse use = AddressUse::DownloadFromPad;
        std::uint64_t maxBytes = 0;
        bool cancel = false;
        std::string destination = {};
    };
    const std::string pad = server.Url("/payload");
    // Built after Start, because the addresses carry the server's port. RefusingPort also runs
    // here, and its socket stays bound for the whole loop.
    const std::vector<Case> cases = {
        {.label = "not found", .address = server.Url("/status/404"), .why = Reason::HttpStatus, .status = 404},
        {.label = "server error", .address = server.Url("/status/503"), .why = Reason::HttpStatus, .status = 503},
        {.label = "redirect without a place to go",
         .address = server.Url("/status/302"),
         .why = Reason::HttpStatus,
         .status = 302},
        {.label = "no content is an empty file",
         .address = server.Url("/status/204"),
         .why = Reason::Done,
         .status = 204},
        {.label = "over the cap", .address = pad, .why = Reason::TooLarge, .status = 200, .maxBytes = 4999},
        {.label = "cancelled", .address = pad, .why = Reason::Cancelled, .cancel = true},
        {.label = "no such folder",
         .address = pad,
         .why = Reason::WriteFailed,
         .destination = scratch.File("missing/download.bin")},
        {.label = "a folder is no file", .address = pad, .why = Reason::WriteFailed, .destination = scratch.Path()},
        {.label = "scheme not allowed",
         .address = "dict://127.0.0.1:" + std::to_string(server.Port()) + "/x",
         .why = Reason::RefusedAddress},
        {.label = "local file from a PAD", .address = "file:///etc/hostname", .why = Reason::RefusedAddress},
        {.label = "a full-width scheme that maps to a local file",
         .address = "\uFF46\uFF49\uFF4C\uFF45:///etc/hostname",
         .why = Reason::RefusedAddress,
         .use = AddressUse::DownloadFromSettings},
        {.label = "a full-width colon that maps to a port",
         .address = "http://127.0.0.1\uFF1A" + std::to_string(server.Port()) + "/x",
         .why = Reason::RefusedAddress},
        {.label = "redirect into a local file",
         .address = server.Url("/to-local-file"),
         .why = Reason::RefusedAddress,
         .status = 302,
         .use = AddressUse::DownloadFromSettings},
        {.label = "empty address", .address = "", .why = Reason::MalformedAddress},
        {.label = "address with a NUL", .address = pad + std::string(1, '\0'), .why = Reason::MalformedAddress},
        {.label = "unreadable address", .address = "http://[::1/x", .why = Reason::MalformedAddress},
        {.label = "connection refused",
         .address = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/x",
         .why = Reason::NetworkError},
        {.label = "endless redirects", .address = server.Url("/loop"), .why = Reason::NetworkError, .status = 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DownloadRequest request;
        request.Address = c.address;
        request.Destination = c.destination.empty() ? destination : c.destination;
        request.Use = c.use;
        request.MaxBytes = c.maxBytes;
        // Returning true asks for a cancel. The expected status of 0 means it takes effect before
        // any request is sent.
        if (c.cancel) request.Progress = [](std::uint64_t, std::uint64_t) { return true; };
        const std::size_t requestsBefore = server.Paths().size();
        const DownloadResult result = DownloadToFile(request);
        EXPECT_EQ(result.Why, c.why) << result.Describe();
        // Refused and malformed addresses, unusable destinations and a cancel
        // before the start never reach the server.
        const bool answered = c.status != 0 || c.why == Reason::TooLarge || c.why == Reason::Done;
        EXPECT_EQ(server.Paths().size() > requestsBefore, answered);
        EXPECT_EQ(result.Status, c.status);
        if (c.why == Reason::NetworkError) {
            EXPECT_FALSE(result.Detail.empty());  // libcurl's own text
        }
        if (c.why != Reason::Done) {
            // For the case whose destination is the scratch folder the path exists by design, so
            // only something that is not a folder counts as a leftover.
            EXPECT_FALSE(fs::exists(request.Destination) && !fs::is_directory(request.Destination));
            EXPECT_FALSE(TemporaryBeside(request.Destination));
        }
        // The 204 case leaves an empty file behind, which the next failing case would otherwise
        // take for its own leftover. Removing a path that does not exist is no error.
        fs::remove(destination);
    }
}

TEST_F(DownloadOutcome, StalledAndFullDisk)
{
    DownloadRequest request;
    request.Address = server.Url("/stall");
    request.Destination = destination;
    // Two seconds against the 20 s silence of the route, so the client's limit has to end the
    // transfer, not the server.
    request.LowSpeedSeconds = 2;
    DownloadResult result = DownloadToFile(request);
    EXPECT_EQ(result.Why, Reason::Stalled) << result.Describe();
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(TemporaryBeside(destination));

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    request.Address = server.Url("/payload");
    request.Destination = "/dev/full";
    result = DownloadToFile(request);
    EXPECT_EQ(result.Why, Reason::WriteFailed) << result.Describe();
    // Writes to /dev/full fail with ENOSPC, whose system text is "No space left on device";
    // looking for one word keeps the check free of the wording around it.
    EXPECT_NE(result.Detail.find("space"), std::string::npos) << result.Detail;
}

// Pins the exact texts for an HTTP error, a success and a refused address. The request object is
// reused, so only the address changes.
TEST_F(DownloadOutcome, DescribeGivesOneLine)
{
    DownloadRequest request;
    request.Address = server.Url("/status/404");
    request.Destination = destination;
    EXPECT_EQ(DownloadToFile(request).Describe(), "HTTP status 404");
    request.Address = server.Url("/payload");
    const DownloadResult done = DownloadToFile(request);
    ASSERT_TRUE(done);
    EXPECT_EQ(done.Describe(), "done, 5000 bytes received");
    request.Address = "gopher://127.0.0.1/x";
    EXPECT_EQ(DownloadToFile(request).Describe(), "refused address: scheme not allowed here");
}

}  // namespace
