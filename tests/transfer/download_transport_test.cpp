// How a download talks to servers: addresses as a browser sends them,
// compressed answers, progress while waiting, cancel, proxies.
#include "download_fixture.h"
#include "build_settings.h"
#include "transfer/desktop_proxy.h"
#include "transfer/user_agent.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

using namespace quilvern;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Reason = DownloadResult::Reason;
namespace fs = std::filesystem;

// gzip of `copies` times `block`, compressed piece by piece so that a large
// inflated size never sits in memory.
std::string Gzip(const std::string& block, std::size_t copies)
{
    // The zeroed stream leaves the allocator pointers null, which makes zlib use its own malloc
    // and free.
    z_stream stream{};
    // Window bits 15 give a 32 KB window; adding 16 makes zlib write a gzip header and trailer
    // instead of its own wrapper.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out;
    char buffer[1 << 16];
    for (std::size_t i = 0; i < copies; ++i) {
        // Every round feeds the same block again into one running stream, so the copies become a
        // single gzip member. The const_cast is needed because next_in is not const by default;
        // deflate does not write to its input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        stream.avail_in = static_cast<uInt>(block.size());
        // Z_FINISH goes with the last copy alone, since it ends the stream and writes the trailer.
        const int flush = i + 1 == copies ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean more output is pending, so deflate runs again until
        // it leaves room to spare. By then the block is used up, and after Z_FINISH the trailer is
        // out as well.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// The process's highest resident size so far, in kilobytes on Linux. It never falls, so the
// difference of two readings shows only growth beyond the earlier peak.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The 200 nearly equal lines, versions 1.0 to 1.199, compress far better than the factor of five
// that a test below expects.
std::string PadText()
{
    std::string text = "<?xml version=\"1.0\"?>\n<XML_DIZ_INFO>\n";
    for (int i = 0; i < 200; ++i)
        text += "  <Program_Info><Program_Name>Demo</Program_Name><Program_Version>1." + std::to_string(i) +
                "</Program_Version></Program_Info>\n";
    return text + "</XML_DIZ_INFO>\n";
}

// Serves a file with a space in its name, a text compressed on request, a small body that inflates
// hugely, and a path that stays silent. The handlers run on the server's threads and record the
// request headers that the tests then compare.
class DownloadTransport : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        auto& http = server.Http();
        // httplib matches routes against the decoded path, so this one answers a request for
        // "/my%20file.zip".
        http.Get("/my file.zip", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("spaced", "application/octet-stream");
        });
        // Gzip only for a client that asks for it, the way web servers do.
        http.Get("/pad.xml", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                acceptEncoding.push_back(request.get_header_value("Accept-Encoding"));
                userAgents.push_back(request.get_header_value("User-Agent"));
            }
            // A missing header reads as an empty string, so a client that sends none gets the
            // plain text.
            if (request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
                response.set_header("Content-Encoding", "gzip");
                response.set_content(Gzip(PadText(), 1), "text/xml");
            } else {
                response.set_content(PadText(), "text/xml");
            }
        });
        // 256 MiB of zeros in about 250 KB.
        http.Get("/bomb.xml", [this](const httplib::Request&, httplib::Response& response) {
            // Sent as gzip whatever the client asked for.
            response.set_header("Content-Encoding", "gzip");
            response.set_content(bomb, "text/xml");
        });
        ServeSilence("/silent");
        ASSERT_TRUE(server.Start());
    }

    // 256 blocks of 1 MiB each. gtest builds a new fixture for each test, so this compression runs
    // before every one of them, ahead of SetUp.
    std::string bomb = Gzip(std::string(1 << 20, '\0'), 256);
    std::mutex mutex;
    std::vector<std::string> acceptEncoding;
    std::vector<std::string> userAgents;
};

// An author's server log tells the wizard's releases apart.
TEST_F(DownloadTransport, TheUserAgentNamesTheWizardsVersion)
{
    ASSERT_TRUE(DownloadToFile(Request("/pad.xml")));
    ASSERT_EQ(userAgents.size(), 1u);
    EXPECT_EQ(userAgents[0], UserAgent());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(userAgents[0].rfind(std::string("Quilvern/") + build::OwnVersion, 0), 0u) << userAgents[0];

    EXPECT_EQ(UserAgentText("1.2.0.0", ""), "Quilvern/1.2.0.0");
    EXPECT_EQ(UserAgentText("1.2.0.0", "https://example.org/quilvern"),
              "Quilvern/1.2.0.0 (+https://example.org/quilvern)");
}

TEST_F(DownloadTransport, AddressWithASpaceIsFetchedAsABrowserWould)
{
    const DownloadResult result = DownloadToFile(Request("/my file.zip"));
    ASSERT_TRUE(result) << result.Describe();
    EXPECT_EQ(ReadWholeFile(destination), "spaced");
}

TEST_F(DownloadTransport, CompressedOnlyWhenAskedAndSavedDecoded)
{
    DownloadRequest request = Request("/pad.xml");
    const DownloadResult plain = DownloadToFile(request);
    ASSERT_TRUE(plain);
    EXPECT_EQ(ReadWholeFile(destination), PadText());
    request.AcceptCompressed = true;
    const DownloadResult compressed = DownloadToFile(request);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(ReadWholeFile(destination), PadText());

    ASSERT_EQ(acceptEncoding.size(), 2u);
    EXPECT_EQ(acceptEncoding[0], "");  // the update file's bytes are saved as sent
    EXPECT_NE(acceptEncoding[1].find("gzip"), std::string::npos);
    EXPECT_EQ(plain.Bytes, PadText().size());
    // Bytes counts what came over the wire, not what was saved: both files are equal, yet the
    // compressed transfer must stay under a fifth of the plain one.
    EXPECT_LT(compressed.Bytes * 5, plain.Bytes);
}

TEST_F(DownloadTransport, CapCountsDecodedBytesSoABombIsRefused)
{
    DownloadRequest request = Request("/bomb.xml");
    request.AcceptCompressed = true;
    // The cap of 16 MiB lies far above the roughly 250 KB sent and far below the 256 MiB they
    // inflate to, so only a count of decoded bytes can reach it.
    request.MaxBytes = 16 * 1024 * 1024;
    // Read after the fixture has built the bomb, so that work is already part of the peak.
    const long before = PeakKilobytes();
    const auto started = Clock::now();
    const DownloadResult result = DownloadToFile(request);
    EXPECT_EQ(result.Why, Reason::TooLarge) << result.Describe();
    EXPECT_LT(result.Bytes, bomb.size());  // stopped before the whole bomb arrived
    EXPECT_LT(Clock::now() - started, 10s);
    // Inflating all of it in memory would add 256 MiB; streaming adds buffers.
    EXPECT_LT(PeakKilobytes() - before, 48 * 1024);
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(TemporaryBeside(destination));
}

TEST_F(DownloadTransport, ReportsKeepComingWhileTheServerIsSilentAndCancelActsAtOnce)
{
    std::atomic<bool> cancel{false};
    std::vector<Clock::time_point> reports;
    DownloadRequest request = Request("/silent");
    request.Progress = [&](std::uint64_t, std::uint64_t) {
        reports.push_back(Clock::now());
        // Returning true asks the download to stop.
        return cancel.load();
    };
    Clock::time_point cancelledAt;
    std::thread user([&] {
        std::this_thread::sleep_for(1s);
        // The time is stored before the atomic flag is set, so the measured delay includes
        // everything after the request to cancel. The main thread reads it only after join.
        cancelledAt = Clock::now();
        cancel = true;
    });
    const DownloadResult result = DownloadToFile(request);
    // Taken before join, so that waiting for the thread does not count as download time.
    const auto ended = Clock::now();
    user.join();
    EXPECT_EQ(result.Why, Reason::Cancelled);
    // Well within libcurl's own once-a-second reports while it waits, with
    // a margin for a loaded machine; at least ten in the second of silence.
    EXPECT_LT(ended - cancelledAt, 600ms);
    ASSERT_GE(reports.size(), 10u);
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_LT(reports[i] - reports[i - 1], 500ms) << "report " << i;
}

// Sets proxy variables for one test and puts the earlier ones back.
class ProxyEnvironment {
public:
    // Clears the listed variables first, so that proxies set on the test machine cannot change the
    // result. Names passed in must be in that list, because only those are restored.
    explicit ProxyEnvironment(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                                 "NO_PROXY", "ftp_proxy", "FTP_PROXY"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv can invalidate getenv's pointer. nullopt keeps
            // an unset variable apart from one set to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ProxyEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // A copy would restore the saved values a second time, perhaps over a later change.
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A forwarding HTTP proxy on loopback: takes absolute-form requests and
// fetches them from the (loopback) origin.
class LoopbackProxy : public LoopbackServer {
public:
    LoopbackProxy()
    {
        Http().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string target = request.target;
            const auto hostStart = target.find("://");
            // A request sent straight to a server carries just a path, without a scheme, and gets
            // 400 here.
            if (hostStart == std::string::npos) {
                response.status = 400;
                return;
            }
            const auto pathStart = target.find('/', hostStart + 3);
            httplib::Client origin("http://" + target.substr(hostStart + 3, pathStart - hostStart - 3));
            const auto answer = origin.Get(target.substr(pathStart));
            if (!answer) {
                response.status = 502;
                return;
            }
            // Counted once the origin has answered, whatever its status; a failed connection gives
            // 502 and leaves the count alone.
            ++forwarded;
            response.status = answer->status;
            response.set_content(answer->body, "application/octet-stream");
        });
        // Started after the route is in place. The result is not checked here, so a test asks
        // Listening() before using the proxy.
        Start();
    }
    std::atomic<int> forwarded{0};
};

TEST_F(DownloadTransport, EnvironmentProxiesAreUsed)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.Listening());
    {
        // Each environment lives in its own block, so the first is undone before the second is
        // set.
        const ProxyEnvironment environment({{"http_proxy", proxy.Url("")}});
        EXPECT_TRUE(ProxyVariablesSet());
        const DownloadResult result = DownloadToFile(Request("/pad.xml"));
        ASSERT_TRUE(result) << result.Describe();
        EXPECT_EQ(ReadWholeFile(destination), PadText());
        EXPECT_EQ(proxy.forwarded, 1);
    }
    {
        const ProxyEnvironment environment({{"all_proxy", proxy.Url("")}, {"no_proxy", "127.0.0.1"}});
        ASSERT_TRUE(DownloadToFile(Request("/pad.xml")));
        EXPECT_EQ(proxy.forwarded, 1);  // exempted: straight to the server
    }
    // One request came through the proxy and one directly, and the server saw both.
    EXPECT_EQ(server.Hits("/pad.xml"), 2);
}

}  // namespace
