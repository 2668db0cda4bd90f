// Starts a program and ends it as soon as the X server maps its first
// top-level window, so that a timer around this tool measures "start to
// window mapped" for any program without help from the program itself.
//
//   bench_map_wait [--settle MS] PROGRAM ARGS...
//
// With --settle, waits MS milliseconds after the map, then prints the
// program's peak resident set (VmHWM, KiB) on stdout before ending it: the
// footprint of a window that sits idle.
#include <xcb/xcb.h>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string PeakResident(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return line.substr(6);
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    long settleMs = -1;
    if (argc > 2 && std::strcmp(argv[1], "--settle") == 0) {
        settleMs = std::atol(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: bench_map_wait [--settle MS] PROGRAM ARGS...\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_map_wait: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Every map of a child of the root window is reported to us from here on.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        std::fprintf(stderr, "bench_map_wait: cannot watch the root window\n");
        return 1;
    }

    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    // Polls, so that a program that ends without a window ends the wait.
    bool mapped = false;
    bool ended = false;
    pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!mapped && !ended) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) mapped = true;
            std::free(event);
        }
        if (mapped) break;
        if (waitpid(child, nullptr, WNOHANG) == child)
            ended = true;
        else
            poll(&watch, 1, 20);
    }
    if (ended) {
        xcb_disconnect(connection);
        std::fprintf(stderr, "bench_map_wait: %s ended without a window\n", argv[first]);
        return 1;
    }
    if (mapped && settleMs > 0) {
        usleep(static_cast<useconds_t>(settleMs) * 1000);
        std::printf("%s\n", PeakResident(child).c_str());
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return 0;
}
