/*
 * Checks the order in which a connection is tried: the PAD file first, then two probe addresses,
 * ending at the first success. One test drives the order with a scripted download function that
 * records its calls. The others plug in real downloads from a loopback server and look at the
 * requests made and the files left in a scratch folder.
 */
#include "transfer/connection_check.h"
#include "transfer/download.h"

#include "loopback_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace quilvern;

namespace {

struct Call {
    std::string Address;
    std::string Destination;
    // Lets whole vectors of calls be compared with EXPECT_EQ, so a wrong address, destination or
    // order fails alike.
    bool operator==(const Call&) const = default;
};

TEST(CheckConnectionOrder, StopsAtTheFirstSuccess)
{
    struct Case {
        std::vector<bool> answers;  // pad, probe 1, probe 2
        // Also the length of the prefix of everyCall that must have been made: with answers false,
        // true, true it is 2, the PAD address and probe-1.
        std::size_t expectedCalls;
        bool expected;
    };
    // clang-format off
    const Case cases[] = {
        {{true, true, true}, 1, true},
        {{false, true, true}, 2, true},
        {{false, false, true}, 3, true},
        {{false, false, false}, 3, false},
    };
    // clang-format on
    const std::vector<Call> everyCall = {{"pad-address", "/tmp/q/quilvern.xml"}, {"probe-1", ""}, {"probe-2", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedCalls);
        std::vector<Call> calls;
        const PlainDownload download = [&](const std::string& address, const std::string& destination) {
            // Recorded before the answer is looked up, so calls.size() - 1 is the index of the
            // current call: the first call reads answers[0].
            calls.push_back({address, destination});
            return c.answers[calls.size() - 1];
        };
        EXPECT_EQ(CheckConnection(download, "pad-address", "/tmp/q/", "probe-1", "probe-2"), c.expected);
        EXPECT_EQ(calls, std::vector<Call>(everyCall.begin(), everyCall.begin() + c.expectedCalls));
    }
}

// The same order against a real server, with the window's default
// destination for the probes.
class CheckConnectionOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Http().Get("/pad.xml", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<XML_DIZ_INFO></XML_DIZ_INFO>", "text/xml");
        });
        server.Http().Get("/robots.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("User-agent: *\n", "text/plain");
        });
        ASSERT_TRUE(server.Start());
    }

    bool Check(const std::string& padPath, const std::string& probe1Path, const std::string& probe2Path)
    {
        const PlainDownload download = [this](const std::string& address, const std::string& destination) {
            DownloadRequest request;
            request.Address = address;
            // Probes arrive with an empty destination, and both then write to the same
            // quilvern.tmp. The PAD file comes with a full path of its own and keeps it.
            request.Destination = destination.empty() ? temp.Folder() + "quilvern.tmp" : destination;
            return static_cast<bool>(DownloadToFile(request));
        };
        return CheckConnection(download, server.Url(padPath), temp.Folder(), server.Url(probe1Path),
                               server.Url(probe2Path));
    }

    LoopbackServer server;
    ScratchFolder temp;
};

TEST_F(CheckConnectionOverHttp, ReachablePadFileMeansNoProbe)
{
    EXPECT_TRUE(Check("/pad.xml", "/robots.txt?probe=1", "/robots.txt?probe=2"));
    EXPECT_EQ(server.Paths(), std::vector<std::string>{"/pad.xml"});
    EXPECT_EQ(ReadWholeFile(temp.Folder() + "quilvern.xml"), "<XML_DIZ_INFO></XML_DIZ_INFO>");
    // The probe file's absence confirms on disk what the request list says: no probe was
    // downloaded.
    EXPECT_FALSE(std::filesystem::exists(temp.Folder() + "quilvern.tmp"));
}

TEST_F(CheckConnectionOverHttp, ProbesAreTriedInOrderWhenThePadFileFails)
{
    EXPECT_TRUE(Check("/gone.xml", "/first-probe-missing", "/robots.txt"));
    // Compared before the second Check below, whose requests would be appended to the same list.
    EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/gone.xml", "/first-probe-missing", "/robots.txt"}));
    EXPECT_EQ(ReadWholeFile(temp.Folder() + "quilvern.tmp"), "User-agent: *\n");

    // Runs with quilvern.tmp still present from the successful probe above, so a leftover file
    // must not count as a connection.
    EXPECT_FALSE(Check("/gone.xml", "/missing-1", "/missing-2"));
}

}  // namespace
