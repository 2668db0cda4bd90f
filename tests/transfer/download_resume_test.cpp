// A download that breaks after some bytes arrived is taken up where it broke,
// with Range and If-Range, against a server that logs each request.
#include "download_fixture.h"
#include "transfer/answer_headers.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace quilvern;

namespace {

using Reason = DownloadResult::Reason;

std::string Body(std::size_t size, char seed)
{
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(seed + i % 53);
    return body;
}

// How the server answers a request that carries a Range.
enum class RangeAnswer {
    Partial,    // 206 from the byte asked for, when If-Range matches; else 200
    Whole,      // 200 with the whole file, as a server without ranges does
    Elsewhere,  // 206 from another byte than asked
};

struct Logged {
    std::string Range;
    std::string IfRange;
};

class DownloadResume : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        server.Http().Get("/file", [this](const httplib::Request& request, httplib::Response& response) {
            // The library would cut the answer to the range itself; this
            // server decides what it sends.
            const_cast<httplib::Request&>(request).ranges.clear();
            std::lock_guard lock(mutex);
            log.push_back({request.get_header_value("Range"), request.get_header_value("If-Range")});
            if (!etag.empty()) response.set_header("ETag", etag);
            std::size_t from = 0;
            const std::string range = request.get_header_value("Range");
            if (!range.empty() && answer != RangeAnswer::Whole &&
                (answer == RangeAnswer::Elsewhere || request.get_header_value("If-Range") == etag)) {
                from = std::stoul(range.substr(6));
                if (answer == RangeAnswer::Elsewhere) from -= 100;
                response.status = 206;
                response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                         std::to_string(body.size() - 1) + "/" +
                                                         std::to_string(body.size()));
            }
            const std::size_t length = body.size() - from;
            // The first cuts end the connection at 60 % of the file.
            const bool cut = cuts > 0;
            if (cut) --cuts;
            const std::string sent = body;
            response.set_content_provider(length, "application/octet-stream",
                                          [sent, from, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              const std::size_t stop = cut ? sent.size() * 6 / 10 : sent.size();
                                              const std::size_t start = from + offset;
                                              if (start < stop) sink.write(sent.data() + start, stop - start);
                                              return !cut;
                                          });
        });
        ASSERT_TRUE(server.Start());
    }

    DownloadRequest Watched()
    {
        DownloadRequest request = Request("/file");
        request.Progress = [this](std::uint64_t now, std::uint64_t total) {
            reports.emplace_back(now, total);
            return false;
        };
        return request;
    }
    // Whether the bar ever went back (totals of 0 are "not known").
    bool WentBack() const
    {
        std::uint64_t highest = 0;
        for (const auto& [now, total] : reports) {
            if (now < highest) return true;
            highest = now;
        }
        return false;
    }

    std::mutex mutex;
    std::vector<Logged> log;
    std::string body = Body(1'000'000, 'A');
    std::string etag = "\"v1\"";
    RangeAnswer answer = RangeAnswer::Partial;
    int cuts = 1;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
};

TEST_F(DownloadResume, ACutAtSixtyPercentIsTakenUpWhereItBroke)
{
    const DownloadResult result = DownloadToFile(Watched());
    ASSERT_TRUE(result) << result.Describe();
    EXPECT_EQ(result.Resumes, 1);
    EXPECT_TRUE(ReadWholeFile(destination) == body);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Range, "");
    EXPECT_EQ(log[1].Range, "bytes=600000-");
    EXPECT_EQ(log[1].IfRange, "\"v1\"");
    // Only the missing part came the second time.
    EXPECT_EQ(result.Bytes, body.size());
    EXPECT_FALSE(WentBack());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, body.size());
    EXPECT_EQ(reports.back().second, body.size());
    EXPECT_EQ(result.Describe(), "done, 1000000 bytes received (resumed 1 time)");
}

// Last-Modified stands in for a missing ETag; without either, or with a
// weak ETag only, nothing says the next answer is the same file.
TEST_F(DownloadResume, TheValidatorIsAStrongETagOrLastModified)
{
    etag = "W/\"weak\"";
    const DownloadResult weak = DownloadToFile(Watched());
    EXPECT_EQ(weak.Why, Reason::NetworkError) << weak.Describe();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(TemporaryBeside(destination));
    EXPECT_FALSE(std::filesystem::exists(destination));

    log.clear();
    cuts = 1;
    etag.clear();
    const DownloadResult none = DownloadToFile(Watched());
    EXPECT_EQ(none.Why, Reason::NetworkError) << none.Describe();
    EXPECT_EQ(log.size(), 1u);

    AnswerHeaders headers;
    for (const char* line :
         {"HTTP/1.1 200 OK\r\n", "Last-Modified: Sun, 03 Jan 2027 10:00:00 GMT\r\n", "etag: W/\"x\"\r\n"})
        headers.Take(line);
    EXPECT_EQ(headers.Status, 200);
    EXPECT_EQ(headers.RangeValidator(), "Sun, 03 Jan 2027 10:00:00 GMT");
    headers.Take("HTTP/1.1 206 Partial Content\r\n");
    headers.Take("Content-Range: bytes 600000-999999/1000000\r\n");
    EXPECT_EQ(headers.Status, 206);
    EXPECT_EQ(headers.RangeStart, 600000u);
    EXPECT_EQ(headers.RangeValidator(), "");
}

// A server that answers a range request with the whole file, or a file
// that changed meanwhile (If-Range no longer matches): the file starts
// again from its first byte, never with old bytes before new ones.
TEST_F(DownloadResume, AWholeAnswerToARangeRequestStartsTheFileAgain)
{
    answer = RangeAnswer::Whole;
    DownloadResult result = DownloadToFile(Watched());
    ASSERT_TRUE(result) << result.Describe();
    EXPECT_TRUE(ReadWholeFile(destination) == body);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].Range, "bytes=600000-");

    // Changed on the server between the two requests.
    log.clear();
    reports.clear();
    cuts = 1;
    answer = RangeAnswer::Partial;
    DownloadRequest request = Watched();
    const std::string changed = Body(900'000, 'a');
    request.Progress = [&](std::uint64_t now, std::uint64_t total) {
        reports.emplace_back(now, total);
        if (now > 0 && log.size() == 1) {
            std::lock_guard lock(mutex);
            body = changed;
            etag = "\"v2\"";
        }
        return false;
    };
    result = DownloadToFile(request);
    ASSERT_TRUE(result) << result.Describe();
    EXPECT_TRUE(ReadWholeFile(destination) == changed);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].IfRange, "\"v1\"");
}

TEST_F(DownloadResume, AtMostThreeTimesAndNeverAtAnotherByte)
{
    cuts = 100;
    DownloadResult result = DownloadToFile(Watched());
    EXPECT_EQ(result.Why, Reason::NetworkError) << result.Describe();
    EXPECT_EQ(result.Resumes, 3);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_FALSE(TemporaryBeside(destination));
    EXPECT_FALSE(std::filesystem::exists(destination));

    log.clear();
    cuts = 1;
    answer = RangeAnswer::Elsewhere;
    result = DownloadToFile(Watched());
    EXPECT_FALSE(result);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_NE(result.Describe().find("the server resumed at another byte than asked"), std::string::npos)
        << result.Describe();
}

// Cancel acts in the pause before the next request too.
TEST_F(DownloadResume, CancelInThePauseEndsTheDownload)
{
    DownloadRequest request = Watched();
    // The pause reports where the file broke, several times.
    int atTheBreak = 0;
    request.Progress = [&atTheBreak](std::uint64_t now, std::uint64_t) {
        atTheBreak += now == 600'000;
        return atTheBreak >= 3;
    };
    const DownloadResult result = DownloadToFile(request);
    EXPECT_EQ(result.Why, Reason::Cancelled) << result.Describe();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(destination));
}

}  // namespace
