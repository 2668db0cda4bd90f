#pragma once
// One program started by a test in the background, with its own environment
// and its standard error kept in a file: for tests that run several wizards
// at once, watch one's memory, or signal it.
#include <algorithm>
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
        std::vector<std::string> argv;                                        // program first
        std::vector<std::pair<std::string, std::optional<std::string>>> env;  // none: unset
        std::string workingFolder = ".";
        std::string stderrFile = "/dev/null";
        std::string stdoutFile = "/dev/null";
    };

    // Everything the child needs is prepared before fork: the test process
    // has server threads, and a child of a threaded process may only make
    // async-signal-safe calls (no malloc, so no setenv) until it execs.
    explicit ChildProcess(const Options& options)
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& change : options.env) replaced = replaced || entry.rfind(change.first + "=", 0) == 0;
            if (!replaced) environment.push_back(entry);
        }
        // A later change of the same name wins, as with setenv.
        for (std::size_t i = 0; i < options.env.size(); ++i) {
            const auto& [name, value] = options.env[i];
            bool later = false;
            for (std::size_t k = i + 1; k < options.env.size(); ++k) later = later || options.env[k].first == name;
            if (value && !later) environment.push_back(name + "=" + *value);
        }
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = options.argv;
        const std::string program = FindProgram(arguments.at(0));
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = fork();
        if (pid_ != 0) return;
        // As from a shell: the loopback server ignores SIGPIPE, which a
        // child would inherit.
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int err = open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        const int out = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) dup2(out, 1);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        if (chdir(options.workingFolder.c_str()) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // A child still running gets SIGTERM first, so that it can clean up.
    ~ChildProcess()
    {
        if (finished_) return;
        kill(pid_, SIGTERM);
        if (Wait(std::chrono::seconds(5))) return;
        kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(10));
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
    // A bare name is looked up on PATH, as a shell would.
    static std::string FindProgram(const std::string& name)
    {
        if (name.find('/') != std::string::npos) return name;
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        for (std::size_t start = 0; start <= folders.size();) {
            const auto colon = std::min(folders.find(':', start), folders.size());
            const std::string candidate = folders.substr(start, colon - start) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            start = colon + 1;
        }
        return name;
    }

    pid_t pid_ = -1;
    bool finished_ = false;
    int status_ = 0;
    int signal_ = 0;
};
