#pragma once
// A private Xvfb display for one test, driven with xdotool and looked at
// with ImageMagick's import, for process tests of the real window.
#include "child_process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

class XvfbDisplay {
public:
    static bool Available() { return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0; }

    // Starts Xvfb on the first free display number from 140 + pid % 100.
    // noReset: the server keeps running as it is when its last client
    // leaves. Without a window manager it otherwise resets whenever its last
    // client leaves (an xdotool run, a wizard that ended), and a wizard that
    // connects meanwhile finds no display; but a kept server also keeps what
    // one wizard left on it, which the folder dialog of a later one in the
    // same test does not survive, so tests that run several wizards in turn
    // leave it off.
    explicit XvfbDisplay(bool noReset = false)
    {
        using namespace std::chrono_literals;
        for (int n = 140 + getpid() % 100; n < 400 && name_.empty(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            ChildProcess::Options options;
            options.argv = {"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
            if (noReset) options.argv.push_back("-noreset");
            xvfb_ = std::make_unique<ChildProcess>(options);
            // The display is ours once its lock names our server and its
            // socket is there: tests running side by side may pick the same
            // free number, and the server that loses the lock ends, while
            // the socket is the other's.
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (std::chrono::steady_clock::now() < until && !xvfb_->Wait(0ms)) {
                if (std::filesystem::exists(socket) && LockOwner(lock) == xvfb_->Pid()) {
                    name_ = ":" + std::to_string(n);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
            if (name_.empty()) xvfb_.reset();
        }
    }
    ~XvfbDisplay()
    {
        if (xvfb_) kill(xvfb_->Pid(), SIGTERM), xvfb_->Wait(std::chrono::seconds(5));
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", "" when Xvfb did not start.
    const std::string& Name() const { return name_; }
    pid_t Pid() const { return xvfb_ ? xvfb_->Pid() : -1; }

    // Runs xdotool on the display; its first output line.
    std::string XDoTool(const std::string& arguments) const
    {
        const std::string command = "DISPLAY=" + name_ + " timeout 20 xdotool " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        char line[256] = {};
        const bool got = fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        std::string text = got ? line : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    // The wizard's window, "" when none appears within 20 s. Searched again
    // until then: a search ends early, with nothing, when a window goes
    // away while it looks (one of the toolkit's own, say).
    std::string WizardWindow() const
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            const std::string window = XDoTool("search --onlyvisible --name '^Quilvern Update Wizard$'");
            if (!window.empty() || std::chrono::steady_clock::now() > until) return window;
            std::this_thread::sleep_for(50ms);
        }
    }

    // Clicks at x, y of the window (in the wizard's own coordinates).
    void Click(const std::string& window, int x, int y) const
    {
        XDoTool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // The same, then the pointer to the window's corner, so that no button
    // stays lit under it and the window's pixels show only its state.
    void ClickAndLeave(const std::string& window, int x, int y) const
    {
        XDoTool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                " click 1 mousemove --window " + window + " 0 0");
    }

    // The pixels of a part of the window, as ImageMagick's import grabs
    // them; "" when it cannot.
    std::string Pixels(const std::string& window, int x, int y, int width, int height) const
    {
        const std::string command = "timeout 20 import -display " + name_ + " -window " + window + " -crop " +
                                    std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                                    "+" + std::to_string(y) + " -depth 8 rgb:- 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        std::string pixels;
        char buffer[4096];
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) pixels.append(buffer, got);
        return pclose(pipe) == 0 ? pixels : std::string();
    }

    // The part once it looks the same in three grabs in a row (the page is
    // drawn and nothing on it moves); "" when it does not settle within 20 s.
    std::string SettledPixels(const std::string& window, int x, int y, int width, int height) const
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + 20s;
        std::string last;
        int same = 0;
        while (std::chrono::steady_clock::now() < until) {
            const std::string pixels = Pixels(window, x, y, width, height);
            same = !pixels.empty() && pixels == last ? same + 1 : 0;
            if (same == 2) return pixels;
            last = pixels;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // Presses Enter in a dialog until it is gone: one that has just
    // appeared may not take keys yet on a busy machine. False when it stays.
    bool AcceptDialog(const std::string& dialog, const std::string& namePattern) const
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 20; ++attempt) {
            XDoTool("key --window " + dialog + " Return");
            for (int wait = 0; wait < 10; ++wait) {
                std::this_thread::sleep_for(50ms);
                if (!Lists("search --onlyvisible --name '" + namePattern + "'", dialog)) return true;
            }
        }
        return false;
    }

    // A client connection of the test's own. Without -noreset the server
    // resets when its last client leaves, and closes a connection that was
    // still being set up then: a wizard started as an xdotool run ended got
    // "could not connect to display". Held from before a wizard starts until
    // its window shows, this keeps the server up while the wizard connects.
    class Client {
    public:
        explicit Client(const std::string& display)
        {
            // One that a reset closed at once is tried again.
            for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt) {
                fd_ = Connected(display);
                if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ~Client()
        {
            if (fd_ >= 0) close(fd_);
        }
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;
        bool Connected() const { return fd_ >= 0; }

    private:
        // The connection set up, and a round trip answered over it.
        static int Connected(const std::string& display)
        {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
            if (path.size() >= sizeof address.sun_path) return -1;
            path.copy(address.sun_path, path.size());
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return -1;
            timeval limit{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            // Little-endian, protocol 11.0, no authorization.
            const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            unsigned char header[8] = {};
            const bool set = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                             Send(fd, setup, sizeof setup) && Receive(fd, header, sizeof header) && header[0] == 1 &&
                             Skip(fd, (header[6] | header[7] << 8) * 4u);
            // GetInputFocus: its reply is 32 bytes that begin with 1.
            const unsigned char request[4] = {43, 0, 1, 0};
            unsigned char reply[32] = {};
            if (set && Send(fd, request, sizeof request) && Receive(fd, reply, sizeof reply) && reply[0] == 1)
                return fd;
            close(fd);
            return -1;
        }
        static bool Send(int fd, const unsigned char* bytes, std::size_t size)
        {
            return ::send(fd, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
        }
        static bool Receive(int fd, unsigned char* bytes, std::size_t size)
        {
            for (std::size_t got = 0; got < size;) {
                const ssize_t n = ::recv(fd, bytes + got, size - got, 0);
                if (n <= 0) return false;
                got += static_cast<std::size_t>(n);
            }
            return true;
        }
        static bool Skip(int fd, std::size_t size)
        {
            unsigned char buffer[512];
            for (std::size_t left = size; left > 0;) {
                const std::size_t part = left < sizeof buffer ? left : sizeof buffer;
                if (!Receive(fd, buffer, part)) return false;
                left -= part;
            }
            return true;
        }
        int fd_ = -1;
    };

    // The wizard's window, as WizardWindow finds it, with the server held up
    // from before `start` runs (see Client).
    template <typename Start> std::string StartAndFindWizard(Start start) const
    {
        const Client held(name_);
        start();
        return held.Connected() ? WizardWindow() : std::string();
    }

private:
    // The process that holds a display's lock file (its pid, as text).
    static pid_t LockOwner(const std::string& lock)
    {
        std::ifstream in(lock);
        long pid = 0;
        return in >> pid ? static_cast<pid_t>(pid) : -1;
    }

    // Whether the output of xdotool holds the line `line`.
    bool Lists(const std::string& arguments, const std::string& line) const
    {
        const std::string command = "DISPLAY=" + name_ + " timeout 20 xdotool " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return false;
        char text[256] = {};
        bool found = false;
        while (fgets(text, sizeof text, pipe)) {
            std::string entry = text;
            while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
            found = found || entry == line;
        }
        pclose(pipe);
        return found;
    }

    std::string name_;
    std::unique_ptr<ChildProcess> xvfb_;
};
