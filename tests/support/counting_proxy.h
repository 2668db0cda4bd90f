/*
 * Relays each accepted client to a target port on the same machine and adds up the bytes received
 * from either side. The constructor binds a port chosen by the kernel and starts one thread; that
 * thread accepts a client, opens a new server connection for it and copies data until the server
 * closes. The counters are atomic because the caller reads and resets them while the relay thread
 * adds to them.
 */
#pragma once
// A TCP relay on 127.0.0.1 in front of a loopback server that counts every
// byte each way: what a check really costs on the wire, headers included.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class CountingProxy {
public:
    explicit CountingProxy(int targetPort) : target_(targetPort)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        // The order matters: getsockname overwrites the requested port 0 with the one bind picked.
        // On failure port_ stays 0 and no thread starts, so Listening() is false and the
        // destructor has only the socket to close.
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CountingProxy()
    {
        // Both loops look at this flag after a poll of at most 20 ms. Joining before the close
        // keeps the thread from polling a descriptor that is already gone.
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
    }
    CountingProxy(const CountingProxy&) = delete;
    CountingProxy& operator=(const CountingProxy&) = delete;

    bool Listening() const { return port_ > 0; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Bytes from the client to the server, and back, since the last Reset.
    std::uint64_t Sent() const { return sent_; }
    std::uint64_t Answered() const { return answered_; }
    // Call it between requests, or bytes still in transit land in the new count.
    void Reset()
    {
        sent_ = 0;
        answered_ = 0;
    }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    // One connection at a time: the wizard makes its requests one by one.
    void Serve()
    {
        while (!stopping_) {
            pollfd waiting{listen_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = Loopback(target_);
            if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                Relay(client, server);
            if (server >= 0) ::close(server);
            ::close(client);
        }
    }

    void Relay(int client, int server)
    {
        char buffer[65536];
        bool clientOpen = true;
        bool serverOpen = true;
        while (!stopping_ && serverOpen && (clientOpen || serverOpen)) {
            // A finished client is no longer polled for input: its end of file stays readable, so
            // poll would return at once every time.
            pollfd ends[2] = {{client, static_cast<short>(clientOpen ? POLLIN : 0), 0}, {server, POLLIN, 0}};
            if (::poll(ends, 2, 20) <= 0) continue;
            if (clientOpen && (ends[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    // Only the sending half is closed, so the server sees the end of the request
                    // and its answer can still come back.
                    clientOpen = false;
                    ::shutdown(server, SHUT_WR);
                } else {
                    sent_ += static_cast<std::uint64_t>(got);
                    // MSG_NOSIGNAL turns a closed peer into an error return; a SIGPIPE could end
                    // the whole test process.
                    if (::send(server, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
                }
            }
            if (ends[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    serverOpen = false;
                } else {
                    answered_ += static_cast<std::uint64_t>(got);
                    if (::send(client, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
                }
            }
        }
    }

    int target_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> answered_{0};
};
