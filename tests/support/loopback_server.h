#pragma once
// HTTP servers on 127.0.0.1, each on its own thread for one test.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Port of a build-set loopback address such as http://127.0.0.1:47831/robots.txt.
inline int PortOf(const std::string& url)
{
    return std::atoi(url.c_str() + url.rfind(':') + 1);
}

// Routes are set through Http() before Start().
class LoopbackServer {
public:
    LoopbackServer()
    {
        // One request per connection: a body without Content-Length then
        // ends at once instead of after the keep-alive timeout.
        server_.set_keep_alive_max_count(1);
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            paths_.push_back(request.path);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Http() { return server_; }

    // Listens on port (0: any free one); false when the port cannot be had.
    // Waits until the serving loop runs: a stop() that came before it would
    // be missed and the join would hang.
    bool Start(int port = 0)
    {
        port_ =
            port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        if (port_ <= 0) return false;
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            finished_ = true;
        });
        while (!server_.is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    void Stop()
    {
        stopping_ = true;
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    bool Listening() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Paths of all requests received so far, in order of arrival.
    std::vector<std::string> Paths() const
    {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    int Hits(const std::string& path) const
    {
        int hits = 0;
        for (const auto& p : Paths()) hits += p == path;
        return hits;
    }

    // For handlers that stall: sleeps in short steps so that Stop() is not
    // held up; false once the server is stopping.
    bool PauseUnlessStopping(std::chrono::milliseconds duration) const
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stopping_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

// Serves the files the test puts in it; anything else is 404.
class FileServer : public LoopbackServer {
public:
    explicit FileServer(int port = 0)
    {
        Http().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(filesMutex_);
            auto it = files_.find(request.path);
            if (it == files_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(it->second, "application/octet-stream");
        });
        Start(port);
    }
    void Put(const std::string& path, std::string content)
    {
        std::lock_guard lock(filesMutex_);
        files_[path] = std::move(content);
    }
    // The path answers 404 again.
    void Remove(const std::string& path)
    {
        std::lock_guard lock(filesMutex_);
        files_.erase(path);
    }

private:
    std::mutex filesMutex_;
    std::map<std::string, std::string> files_;
};
