// Serves a large generated body on 127.0.0.1 and times DownloadToFile on it.
//
//   download_benchmark [--bytes N] [--output PATH] [--cut-at PERCENT] [--serve]
//
// --bytes   size of the body (default 1 GiB); generated chunk by chunk, never
//           held whole in memory
// --output  file written by the download (default /dev/null)
// --cut-at  the first answer ends the connection after this share of the
//           body, so that the download resumes with a range request (the
//           output must then be a regular file)
// --serve   only serve: print the address and wait for Enter, so that another
//           client (e.g. curl -s -o /dev/null URL) can be timed on it
#include "transfer/download.h"

#include <httplib.h>

#include <algorithm>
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
    int CutAtPercent = 0;  // 0: never cut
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
        } else if (arg == "--cut-at" && i + 1 < argc) {
            options.CutAtPercent = std::atoi(argv[++i]);
            if (options.CutAtPercent <= 0 || options.CutAtPercent >= 100) return false;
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
        std::cerr << "usage: download_benchmark [--bytes N] [--output PATH] [--cut-at PERCENT] [--serve]\n";
        return 2;
    }

    std::string chunk(256 * 1024, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 % 251);

    httplib::Server server;
    std::atomic<bool> cutDone{options.CutAtPercent == 0};
    const std::uint64_t cutAt = options.Bytes / 100 * static_cast<std::uint64_t>(options.CutAtPercent);
    server.Get("/big.bin", [&](const httplib::Request& request, httplib::Response& response) {
        // The library would cut the body to the range itself, and answer
        // 200 with a part: this server answers the range as a web server does.
        const bool ranged = !request.ranges.empty() && request.get_header_value("If-Range") == "\"big\"";
        const std::uint64_t from = ranged ? static_cast<std::uint64_t>(request.ranges.front().first) : 0;
        const_cast<httplib::Request&>(request).ranges.clear();
        response.set_header("ETag", "\"big\"");
        if (ranged) {
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                     std::to_string(options.Bytes - 1) + "/" +
                                                     std::to_string(options.Bytes));
        }
        const bool cut = !cutDone.exchange(true);
        response.set_content_provider(static_cast<std::size_t>(options.Bytes - from), "application/octet-stream",
                                      [&, from, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          const std::uint64_t at = from + offset;
                                          if (cut && at >= cutAt) return false;
                                          std::size_t part = length < chunk.size() ? length : chunk.size();
                                          if (cut && at + part > cutAt) part = static_cast<std::size_t>(cutAt - at);
                                          // The pattern follows the file's offset, so that a resumed copy
                                          // is the same bytes.
                                          const std::size_t shift = static_cast<std::size_t>(at % chunk.size());
                                          const std::size_t first = std::min(part, chunk.size() - shift);
                                          if (!sink.write(chunk.data() + shift, first)) return false;
                                          return first == part || sink.write(chunk.data(), part - first);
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
        std::printf("%s: %llu bytes in %.3f s (%.1f MiB/s), %llu progress reports, last at %llu, resumed %d times\n",
                    ok ? "ok" : "FAILED", static_cast<unsigned long long>(options.Bytes), seconds.count(),
                    mib / seconds.count(), static_cast<unsigned long long>(reports),
                    static_cast<unsigned long long>(lastProgress), result.Resumes);
        if (!ok) std::fprintf(stderr, "%s\n", result.Describe().c_str());
        status = ok ? 0 : 1;
    }
    server.stop();
    serving.join();
    return status;
}
