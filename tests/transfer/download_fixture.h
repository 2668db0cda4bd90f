#pragma once
// What the download tests share: a loopback server, a scratch folder with a
// destination in it, and the slow answers several of them need.
#include "transfer/download.h"

#include "loopback_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace quilvern;

// Whether the folder of `destination` holds a temporary of a download.
inline bool TemporaryBeside(const std::string& destination)
{
    const std::filesystem::path folder = std::filesystem::path(destination).parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().starts_with(".quilvern-")) return true;
    return false;
}

class LoopbackDownloadTest : public ::testing::Test {
protected:
    DownloadRequest Request(const std::string& path) const
    {
        DownloadRequest request;
        request.Address = server.Url(path);
        request.Destination = destination;
        return request;
    }

    // 1 KiB every 20 ms for as long as the client stays (chunked: no total).
    void ServeTrickle(const std::string& path)
    {
        server.Http().Get(path, [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this](std::size_t, httplib::DataSink& sink) {
                                                      const std::string chunk(1024, 'c');
                                                      while (server.PauseUnlessStopping(std::chrono::milliseconds(20)))
                                                          if (!sink.write(chunk.data(), chunk.size())) return false;
                                                      return false;
                                                  });
        });
    }

    // Announces a body and sends not a byte of it for 20 s.
    void ServeSilence(const std::string& path)
    {
        server.Http().Get(path, [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(1000, "application/octet-stream",
                                          [this](std::size_t, std::size_t, httplib::DataSink&) {
                                              server.PauseUnlessStopping(std::chrono::seconds(20));
                                              return false;
                                          });
        });
    }

    LoopbackServer server;
    ScratchFolder scratch;
    std::string destination = scratch.File("download.bin");
};
