/*
 * Checks how a remote file's size is learned without fetching the file. A loopback server offers a
 * plain file, one that refuses HEAD and one that redirects. Each probe is judged by its reason,
 * final HTTP status and size, and by the exact requests the server recorded. Addresses that are
 * refused or malformed must end with their own reasons.
 */
#include "transfer/address_probe.h"

#include "loopback_server.h"

#include <gtest/gtest.h>

using namespace quilvern;

namespace {

using Reason = DownloadResult::Reason;

class AddressProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& http = server.Http();
        http.Get("/setup.exe", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(12345, 's'), "application/octet-stream");
        });
        // Refuses HEAD, the way some download scripts do; a Range is answered
        // by the server library with 206 and Content-Range.
        http.Get("/no-head.exe", [](const httplib::Request& request, httplib::Response& response) {
            if (request.method == "HEAD") {
                response.status = 405;
                return;
            }
            response.set_content(std::string(54321, 'n'), "application/octet-stream");
        });
        http.Get("/moved.exe", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/setup.exe", 302);
        });
        // Handlers are registered before the server starts. A fatal failure here makes GoogleTest
        // skip the test body, so no probe runs against a dead server.
        ASSERT_TRUE(server.Start());
    }

    LoopbackServer server;
};

TEST_F(AddressProbe, SizeFromHeadOrFromAOneByteRange)
{
    struct Case {
        const char* path;
        Reason why;
        long status;
        std::optional<std::uint64_t> size;
        std::vector<std::string> paths;
    };
    // clang-format off
    const Case cases[] = {
        {"/setup.exe", Reason::Done, 200, 12345, {"/setup.exe"}},
        {"/no-head.exe", Reason::Done, 206, 54321, {"/no-head.exe", "/no-head.exe"}},
        {"/moved.exe", Reason::Done, 200, 12345, {"/moved.exe", "/setup.exe"}},
        {"/missing.exe", Reason::HttpStatus, 404, std::nullopt, {"/missing.exe", "/missing.exe"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The server's request list keeps growing over the loop, so the count taken here marks
        // where this case's own requests begin.
        const std::size_t before = server.Paths().size();
        const ProbeResult probe = ProbeAddress(server.Url(c.path), AddressUse::DownloadFromPad);
        EXPECT_EQ(probe.Result.Why, c.why) << probe.Result.Describe();
        EXPECT_EQ(probe.Result.Status, c.status);
        EXPECT_EQ(probe.Size, c.size);
        const auto paths = server.Paths();
        // The number of paths shows which steps ran. /no-head.exe appears twice, for the refused
        // HEAD and then the range request; /moved.exe is followed by its target, with no second
        // attempt because HEAD succeeded there.
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<std::ptrdiff_t>(before), paths.end()), c.paths);
    }
}

TEST_F(AddressProbe, SameAddressRulesAsADownload)
{
    const ProbeResult probe = ProbeAddress("file:///etc/hostname", AddressUse::DownloadFromPad);
    EXPECT_EQ(probe.Result.Why, Reason::RefusedAddress);
    EXPECT_FALSE(probe.Size);
    EXPECT_EQ(ProbeAddress("", AddressUse::DownloadFromPad).Result.Why, Reason::MalformedAddress);
}

}  // namespace
