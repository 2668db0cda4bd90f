#pragma once
// A private Xvfb display for one test, driven with xdotool, for process
// tests of the real window.
#include "child_process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

class XvfbDisplay {
public:
    static bool Available() { return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0; }

    // Starts Xvfb on the first free display number from 140 + pid % 100.
    XvfbDisplay()
    {
        using namespace std::chrono_literals;
        for (int n = 140 + getpid() % 100; n < 400 && name_.empty(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            ChildProcess::Options options;
            options.argv = {"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
            xvfb_ = std::make_unique<ChildProcess>(options);
            for (int wait = 0; wait < 300 && !std::filesystem::exists(socket) && !xvfb_->Wait(0ms); ++wait)
                std::this_thread::sleep_for(10ms);
            if (std::filesystem::exists(socket)) name_ = ":" + std::to_string(n);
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

    // The wizard's window, "" when none appears within 20 s.
    std::string WizardWindow() const
    {
        return XDoTool("search --sync --onlyvisible --name '^Quilvern Update Wizard$'");
    }

    // Clicks at x, y of the window (in the wizard's own coordinates).
    void Click(const std::string& window, int x, int y) const
    {
        XDoTool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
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

private:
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
