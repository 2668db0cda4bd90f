#include "files/signal_cleanup.h"

#include "files/tree_removal.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace quilvern {

namespace {

// Names are short here: "run-XXXXXX" and ".quilvern-XXXXXXXXXX.tmp".
constexpr std::size_t NameSize = 64;

// Everything the handler reads is set before the descriptor that publishes
// it, so a signal at any moment sees either nothing or all of it.
struct RunFolderGuard {
    std::atomic<int> Parent{-1};
    int Folder = -1;
    dev_t Device = 0;
    char Name[NameSize] = {};
};

struct FileGuard {
    std::atomic<int> Folder{-1};
    char Name[NameSize] = {};
};

RunFolderGuard runFolder;
// A copy and a download at once at most; a few more for safety.
FileGuard files[4];
constexpr int Claimed = -2;

bool CopyName(char (&to)[NameSize], const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length == 0 || length >= NameSize) return false;
    std::memcpy(to, name, length + 1);
    return true;
}

// Async-signal-safe: descriptors and system calls only.
void CleanUp()
{
    for (FileGuard& file : files) {
        const int folder = file.Folder.load(std::memory_order_acquire);
        if (folder >= 0) unlinkat(folder, file.Name, 0);
    }
    const int parent = runFolder.Parent.exchange(-1, std::memory_order_acq_rel);
    if (parent >= 0) {
        RemoveFolderContents(runFolder.Folder, runFolder.Device);
        unlinkat(parent, runFolder.Name, AT_REMOVEDIR);
    }
}

void CleanUpAndEnd(int signal)
{
    CleanUp();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    // Delivered with the default action once the handler returns.
    raise(signal);
}

// The call that raised it fails instead (EPIPE, EFBIG), with its reason.
void LetTheCallFail(int /*signal*/) {}

// The signals whose default action ends the process (SIGKILL cannot be
// caught; SIGPIPE and SIGXFSZ are taken apart).
void AddEndingSignals(sigset_t& set)
{
    sigemptyset(&set);
    for (const int signal :
         {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,    SIGUSR1, SIGSEGV,
          SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSTKFLT, SIGPWR,  SIGSYS})
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
}

bool IsDefault(int signal)
{
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

void Install()
{
    sigset_t ending;
    AddEndingSignals(ending);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&ending, signal) != 1 || !IsDefault(signal)) continue;
        struct sigaction action {};
        action.sa_handler = CleanUpAndEnd;
        action.sa_mask = ending;  // one clean-up at a time
        sigaction(signal, &action, nullptr);
    }
    // A write past the file size limit (ulimit -f) fails with EFBIG and is
    // reported as a failed write, as a full disk is.
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        if (!IsDefault(signal)) continue;
        struct sigaction action {};
        action.sa_handler = LetTheCallFail;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void InstallSignalCleanup()
{
    static const bool installed = (Install(), true);
    (void)installed;
}

void GuardRunFolder(int parent, int folder, const char* name)
{
    ReleaseRunFolder();
    FolderPlace place;
    if (parent < 0 || folder < 0 || !PlaceOfFolder(folder, place) || !CopyName(runFolder.Name, name)) return;
    runFolder.Folder = folder;
    runFolder.Device = place.Device;
    runFolder.Parent.store(parent, std::memory_order_release);
}

void ReleaseRunFolder()
{
    runFolder.Parent.store(-1, std::memory_order_release);
}

int GuardFile(int folder, const char* name)
{
    if (folder < 0) return -1;
    for (int guard = 0; guard < static_cast<int>(std::size(files)); ++guard) {
        int free = -1;
        if (!files[guard].Folder.compare_exchange_strong(free, Claimed, std::memory_order_acq_rel)) continue;
        if (!CopyName(files[guard].Name, name)) {
            files[guard].Folder.store(-1, std::memory_order_release);
            return -1;
        }
        files[guard].Folder.store(folder, std::memory_order_release);
        return guard;
    }
    return -1;
}

void ReleaseFile(int guard)
{
    if (guard >= 0 && guard < static_cast<int>(std::size(files)))
        files[guard].Folder.store(-1, std::memory_order_release);
}

}  // namespace quilvern
