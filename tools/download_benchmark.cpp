// Serves a large generated body on 127.0.0.1 and times DownloadToFile on it.
//
//   download_benchmark [--bytes N] [--output PATH] [--serve]
//
// --bytes   size of the body (default 1 GiB); generated chunk by chunk, never
//           held whole in memory
// --output  file written by the download (default /dev/null)
// --serve   only serve: print the address and wait for Enter, so that another
//           client (e.g. curl -s -o /dev/null URL) can be timed on it
#include "transfer/download.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

using namespace quilvern;

namespace {

struct Options {
    std::uint64_t Bytes = 1ULL << 30;
    std::string Output = "/dev/null";
    bool ServeOnly = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--serve") {
            options.ServeOnly = true;
        } else if (arg == "--bytes" && i + 1 < argc) {
            char* end = nullptr;
            options.Bytes = std::strtoull(argv[++i], &end, 10);
            if (!end || *end != '\0') return false;
        } else if (arg == "--output" && i + 1 < argc) {
            options.Output = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: download_benchmark [--bytes N] [--output PATH] [--serve]\n";
        return 2;
    }

    std::string chunk(256 * 1024, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 % 251);

    httplib::Server server;
    server.Get("/big.bin", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(static_cast<std::size_t>(options.Bytes), "application/octet-stream",
                                      [&](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                          const std::size_t part = length < chunk.size() ? length : chunk.size();
                                          return sink.write(chunk.data(), part);
                                      });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "cannot bind a loopback port\n";
        return 1;
    }
    std::atomic<bool> finished{false};
    std::thread serving([&] {
        server.listen_after_bind();
        finished = true;
    });
    // stop() is lost on a server whose loop has not started yet.
    while (!server.is_running() && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";

    int status = 0;
    if (options.ServeOnly) {
        std::cout << url << "\nPress Enter to stop." << std::endl;
        std::string line;
        std::getline(std::cin, line);
    } else {
        std::uint64_t reports = 0;
        std::uint64_t lastProgress = 0;
        DownloadRequest request;
        request.Address = url;
        request.Destination = options.Output;
        // About what the window's handler does per report, without the window.
        request.Progress = [&](std::uint64_t progress, std::uint64_t total) {
            ++reports;
            lastProgress = progress;
            return total != 0 && progress > total;
        };
        const auto started = std::chrono::steady_clock::now();
        const DownloadResult result = DownloadToFile(request);
        const bool ok = static_cast<bool>(result);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        const double mib = static_cast<double>(options.Bytes) / (1024.0 * 1024.0);
        std::printf("%s: %llu bytes in %.3f s (%.1f MiB/s), %llu progress reports, last at %llu\n",
                    ok ? "ok" : "FAILED", static_cast<unsigned long long>(options.Bytes), seconds.count(),
                    mib / seconds.count(), static_cast<unsigned long long>(reports),
                    static_cast<unsigned long long>(lastProgress));
        if (!ok) std::fprintf(stderr, "%s\n", result.Describe().c_str());
        status = ok ? 0 : 1;
    }
    server.stop();
    serving.join();
    return status;
}
