// A minimal HTTP/1.1 file server for benchmarks: serves the files of one
// folder on 127.0.0.1 with sendfile(2), one thread per connection, so that
// the server is never what a timed client waits for.
//
//   bench_file_server FOLDER    prints the chosen port, then serves until killed
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Set in main before the first thread starts and only read afterwards, so the connection threads
// share it without a lock.
std::string Root;

// send may take only some of the bytes, so the loop goes on from what was sent. MSG_NOSIGNAL turns
// a client that has hung up into an error return; the SIGPIPE it would otherwise raise ends the
// whole process.
bool SendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to the blank line that ends the request head; false on a broken
// or oversized request.
bool ReadHead(int socket, std::string& head)
{
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Tested before each read, so the head can exceed 65536 by up to one buffer of 4096 bytes
        // before it is refused.
        if (head.size() > 65536) return false;
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Owns the socket and closes it on every path. It answers one request per connection, as the
// Connection: close in its responses announces.
void Serve(int socket)
{
    std::string head;
    if (!ReadHead(socket, head)) {
        close(socket);
        return;
    }
    const bool headOnly = head.starts_with("HEAD ");
    const std::size_t start = head.find(' ');
    // In "GET /a.bin?x=1 HTTP/1.1" the spaces are at 3 and 14, which gives "/a.bin?x=1" and, once
    // the query is cut off, "/a.bin". Without a second space the path stays empty and the answer
    // is 404.
    const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    std::string path = end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
    const std::size_t query = path.find('?');
    if (query != std::string::npos) path.resize(query);

    int file = -1;
    struct stat info {};
    if (path.starts_with('/') && path.find("..") == std::string::npos) {
        file = open((Root + path).c_str(), O_RDONLY | O_CLOEXEC);
        // A folder can be opened for reading too, so the type is checked on the open descriptor;
        // anything but a regular file is answered as not found.
        if (file >= 0 && (fstat(file, &info) != 0 || !S_ISREG(info.st_mode))) {
            close(file);
            file = -1;
        }
    }
    if (file < 0) {
        SendAll(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        close(socket);
        return;
    }
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(info.st_size) +
        "\r\nConnection: close\r\n\r\n";
    if (SendAll(socket, response) && !headOnly) {
        off_t offset = 0;
        while (offset < info.st_size) {
            // sendfile moves offset on by what it sent, so a partial transfer simply continues. It
            // returns 0 when the file has become shorter than its announced size, and the loop
            // must then stop.
            const ssize_t n = sendfile(socket, file, &offset, static_cast<std::size_t>(info.st_size - offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
    }
    close(file);
    shutdown(socket, SHUT_WR);
    close(socket);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_file_server FOLDER\n");
        return 2;
    }
    Root = argv[1];
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back for printing.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("bench_file_server");
        return 1;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    // Into a pipe stdout is fully buffered and the loop below keeps running, so without the flush
    // a script waiting for the port would not see it.
    std::fflush(stdout);
    for (;;) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::perror("accept");
            return 1;
        }
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::thread(Serve, client).detach();
    }
}
