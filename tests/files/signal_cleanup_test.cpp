#include "files/signal_cleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilvern;

namespace {

// A signal ignored when the wizard starts (nohup ignores SIGHUP, a shell's
// background job SIGINT and SIGQUIT) stays ignored: the clean-up must not
// turn it into one that ends the run.
TEST(SignalCleanup, ASignalIgnoredAtStartStaysIgnored)
{
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(signal, SIG_IGN);
            InstallSignalCleanup();
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace
