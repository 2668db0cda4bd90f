#include "files/process_environment.h"

#include "files/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilvern;

namespace {

// What is set for the process stays for good: each case runs in a child.
int InChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Get(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

// The toolkit's TMPDIR and runtime folder are the process's, but the
// wizard's folders and a started program go by the environment as it was.
TEST(ProcessEnvironment, StartedValuesServeTheWizardAndStartedPrograms)
{
    const int status = InChild([] {
        setenv("TMPDIR", "/the/users/tmp", 1);
        unsetenv("XDG_RUNTIME_DIR");
        SetForThisProcess("TMPDIR", "/dev/null");
        SetForThisProcess("XDG_RUNTIME_DIR", "/dev/null");
        SetForThisProcess("TMPDIR", "/dev/null/again");  // the started value stays the first one
        if (Get("TMPDIR") != "/dev/null/again" || Get("XDG_RUNTIME_DIR") != "/dev/null") return 1;
        if (StartedValue("TMPDIR") != "/the/users/tmp" || StartedValue("XDG_RUNTIME_DIR")) return 2;
        if (PrivateFolderParents().front() != "/the/users/tmp") return 3;
        for (const auto& parent : PrivateFolderParents())
            if (parent.rfind("/dev/null", 0) == 0) return 4;
        {
            const StartingProgramEnvironment asStarted;
            if (Get("TMPDIR") != "/the/users/tmp" || Get("XDG_RUNTIME_DIR") != "(unset)") return 5;
        }
        if (Get("TMPDIR") != "/dev/null/again" || Get("XDG_RUNTIME_DIR") != "/dev/null") return 6;
        return 0;
    });
    EXPECT_EQ(status, 0) << "1: not set here, 2: started values lost, 3-4: the toolkit's TMPDIR used for the "
                            "wizard's folders, 5: not as started for a program, 6: not put back";
}

}  // namespace
