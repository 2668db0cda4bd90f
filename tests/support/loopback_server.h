#pragma once
// An HTTP server on 127.0.0.1 running on a thread of the test, serving what
// the test puts in it and counting the requests per path.
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
public:
    // port 0: any free port.
    explicit LoopbackServer(int port = 0)
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
            auto it = files_.find(request.path);
            if (it == files_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(it->second, "application/octet-stream");
        });
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer()
    {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Listening() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void Put(const std::string& path, std::string content)
    {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(content);
    }
    int Hits(const std::string& path) const
    {
        std::lock_guard lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> hits_;
};
