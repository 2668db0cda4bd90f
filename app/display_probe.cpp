/*
 * Tells whether a window could be shown by connecting to the display servers that the environment
 * names and closing each connection at once. CurrentDisplayEnvironment takes a snapshot of the
 * variables, and DisplayAvailable judges that snapshot alone, so a caller can pass values of its
 * own. A platform list decides by itself when it is set; otherwise Wayland is tried before X11.
 * Both routes end in the helpers that connect to a Unix socket or over TCP.
 */
#include "app/display_probe.h"

#include <algorithm>
#include <arpa/inet.h>
#include <string_view>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quilvern {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Connects to a Unix socket; abstract names start with '@'.
bool ConnectsToUnixSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating NUL: with a 108-byte sun_path, 107 characters
    // still fit and 108 are refused.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    // An abstract name is exactly as long as the length says, so counting a terminator would make
    // it part of the name and match no server; a file path counts its NUL.
    if (!path.empty() && path.front() == '@') {
        address.sun_path[0] = '\0';
    } else {
        length += 1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return connected;
}

bool ConnectsToTcp(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool connected = false;
    // A host may resolve to several addresses, such as IPv6 and IPv4; the first that accepts ends
    // the loop.
    for (addrinfo* entry = found; entry && !connected; entry = entry->ai_next) {
        const int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0) continue;
        connected = connect(fd, entry->ai_addr, entry->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

// DISPLAY is [host]:number[.screen]; a path before the colon (launchd) is a
// socket of its own.
bool X11DisplayReachable(const std::string& display)
{
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    char* end = nullptr;
    const long number = std::strtol(rest.c_str(), &end, 10);
    // Parsing stops at the screen's dot, so "10.0" gives 10 and later port 6010. The upper bound,
    // 59535, keeps 6000 plus the number within 65535.
    if (end == rest.c_str() || number < 0 || number > 65535 - 6000) return false;
    // The socket's name is the whole text here, colon and number included.
    if (!host.empty() && host.front() == '/') return ConnectsToUnixSocket(display);
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        return ConnectsToUnixSocket("@" + socket) || ConnectsToUnixSocket(socket);
    }
    return ConnectsToTcp(host, 6000 + static_cast<int>(number));
}

bool WaylandDisplayReachable(const std::string& display, const std::string& runtimeFolder)
{
    if (!display.empty() && display.front() == '/') return ConnectsToUnixSocket(display);
    if (runtimeFolder.empty()) return false;
    return ConnectsToUnixSocket(runtimeFolder + "/" + display);
}

bool WaylandReachable(const DisplayEnvironment& environment)
{
    return !environment.WaylandDisplay.empty() &&
           WaylandDisplayReachable(environment.WaylandDisplay, environment.RuntimeFolder);
}

bool X11Reachable(const DisplayEnvironment& environment)
{
    return !environment.X11Display.empty() && X11DisplayReachable(environment.X11Display);
}

bool PlatformStarts(std::string_view platform, const DisplayEnvironment& environment)
{
    // These draw without a display server.
    for (std::string_view serverless : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"})
        if (platform == serverless) return true;
    if (platform == "xcb") return X11Reachable(environment);
    if (platform.starts_with("wayland")) return WaylandReachable(environment);
    // An unknown or empty name counts as not starting, so DisplayAvailable goes on to the next
    // entry.
    return false;
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment()
{
    return {Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"),
            Environment("XDG_RUNTIME_DIR")};
}

bool DisplayAvailable(const DisplayEnvironment& environment)
{
    // The platform may be a list ("wayland;xcb"), each with options after
    // a colon: any one that can start will do.
    if (!environment.QtPlatform.empty()) {
        std::string_view list = environment.QtPlatform;
        while (true) {
            // For "wayland;xcb:opt", end is first 7 and 8 characters are dropped; then find gives
            // npos, which min turns into the size, marking the last entry.
            const auto end = std::min(list.find(';'), list.size());
            const std::string_view entry = list.substr(0, end);
            const std::string_view platform = entry.substr(0, std::min(entry.find(':'), entry.size()));
            if (PlatformStarts(platform, environment)) return true;
            if (end == list.size()) return false;
            list.remove_prefix(end + 1);
        }
    }
    return WaylandReachable(environment) || X11Reachable(environment);
}

}  // namespace quilvern
