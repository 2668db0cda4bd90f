// A download on a thread of its own beside a recording page: what reaches
// the server, and what the page's thread hears of it.
#include "loopback_server.h"
#include "scratch_folder.h"
#include "silent_server.h"
#include "steps/download_beside_page.h"
#include "steps/recording_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

using namespace quilvern;

namespace {

using Reason = DownloadResult::Reason;

// Cancelled before it starts, by the handler's answer or by its throw: no
// connection is made (libcurl would connect before it asks the handler),
// and nothing is written.
TEST(DownloadBesidePage, ACancelBeforeTheStartMakesNoConnection)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the handler throws" : "the handler cancels");
        ScratchFolder scratch{"quilvern-beside"};
        const SilentServer server;
        ASSERT_TRUE(server.Listening());
        RecordingPage page;
        DownloadRequest request;
        request.Address = server.Url("/pad.xml");
        request.Destination = scratch.File("pad.xml");
        int asked = 0;
        request.Progress = [&](std::uint64_t, std::uint64_t) -> bool {
            ++asked;
            if (throws) throw std::runtime_error("the page is gone");
            return true;
        };
        const DownloadResult result = DownloadBesidePage(request, page);
        EXPECT_EQ(result.Why, Reason::Cancelled) << result.Describe();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(server.Reached()) << "connected although cancelled";
        EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
    }
}

// Not cancelled: the file arrives whole, and the handler hears of it on
// the calling thread only, the last time with the whole amount.
TEST(DownloadBesidePage, TheHandlerHearsOnTheCallingThreadOnly)
{
    ScratchFolder scratch{"quilvern-beside"};
    LoopbackServer server;
    const std::string body(300 * 1000, 'b');
    server.Http().Get("/update.zip", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    ASSERT_TRUE(server.Start());
    RecordingPage page;
    DownloadRequest request;
    request.Address = server.Url("/update.zip");
    request.Destination = scratch.File("update.zip");
    const std::thread::id caller = std::this_thread::get_id();
    int elsewhere = 0;
    std::uint64_t last = 0;
    request.Progress = [&](std::uint64_t progress, std::uint64_t) {
        if (std::this_thread::get_id() != caller) ++elsewhere;
        last = progress;
        return false;
    };
    const DownloadResult result = DownloadBesidePage(request, page);
    ASSERT_TRUE(result) << result.Describe();
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(last, body.size());
    EXPECT_EQ(std::filesystem::file_size(scratch.File("update.zip")), body.size());
    EXPECT_GT(page.MessagesProcessed, 0);
}

}  // namespace
