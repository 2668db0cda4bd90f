#pragma once
// One program started by a test in the background, with its own environment
// and its standard error kept in a file: for tests that run several wizards
// at once, watch one's memory, or signal it.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;                                          // program first
        std::vector<std::pair<std::string, std::optional<std::string>>> env;    // none: unset
        std::string workingFolder = ".";
        std::string stderrFile = "/dev/null";
    };

    explicit ChildProcess(const Options& options)
    {
        pid_ = fork();
        if (pid_ != 0) return;
        for (const auto& [name, value] : options.env) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        const int err = open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        if (chdir(options.workingFolder.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    ~ChildProcess()
    {
        if (!finished_) {
            kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits up to `limit`; the exit status as a POSIX parent sees it, -1 for
    // a signal (see Signal()); none while it still runs.
    std::optional<int> Wait(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!finished_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                finished_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return finished_ ? std::optional<int>(status_) : std::nullopt;
    }
    int Signal() const { return signal_; }

    // Resident memory in KiB (0 once it has ended).
    long ResidentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
    }

private:
    pid_t pid_ = -1;
    bool finished_ = false;
    int status_ = 0;
    int signal_ = 0;
};
