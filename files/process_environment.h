#pragma once
// Environment variables set for this process only (the window's toolkit is
// given some of its own, see app/toolkit_environment.h). The wizard's own
// decisions and the programs it starts go by the environment it was started
// with.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quilvern {

// Sets name to value here, keeping the value it had before the first such
// change.
void SetForThisProcess(const char* name, const std::string& value);

// The value the process was started with: the one kept by
// SetForThisProcess, else the current one; none when it is not set.
std::optional<std::string> StartedValue(const char* name);

// While one lives, the variables changed with SetForThisProcess are as the
// process was started, for a program about to be started. The environment
// is shared by all threads: use it on the main thread, only around the
// start itself.
class StartingProgramEnvironment {
public:
    StartingProgramEnvironment();
    ~StartingProgramEnvironment();
    StartingProgramEnvironment(const StartingProgramEnvironment&) = delete;
    StartingProgramEnvironment& operator=(const StartingProgramEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> suspended_;  // put back at the end
};

}  // namespace quilvern
