/*
 * Keeps one process-wide list of changed variables, each with the value it had before its first
 * change. SetForThisProcess fills the list, StartedValue looks there before asking the
 * environment, and StartingProgramEnvironment puts the recorded values in place when built and the
 * ones it found back when destroyed.
 */
#include "files/process_environment.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quilvern {

namespace {

struct Change {
    std::string Name;
    std::optional<std::string> Started;  // none: it was not set
};

std::vector<Change>& Changes()
{
    static std::vector<Change> changes;
    return changes;
}

std::optional<std::string> Current(const char* name)
{
    // Copied into a string at once, since a later setenv or unsetenv may invalidate the pointer
    // getenv returns.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

const Change* Kept(const char* name)
{
    const auto& changes = Changes();
    const auto it = std::find_if(changes.begin(), changes.end(), [name](const Change& c) { return c.Name == name; });
    return it == changes.end() ? nullptr : &*it;
}

}  // namespace

void SetForThisProcess(const char* name, const std::string& value)
{
    // Recorded before setenv overwrites it, and only once: after changes to "1" and then "2", the
    // list still holds what came before "1".
    if (!Kept(name)) Changes().push_back({name, Current(name)});
    setenv(name, value.c_str(), 1);
}

std::optional<std::string> StartedValue(const char* name)
{
    if (const Change* change = Kept(name)) return change->Started;
    return Current(name);
}

StartingProgramEnvironment::StartingProgramEnvironment()
{
    for (const Change& change : Changes()) {
        suspended_.emplace_back(change.Name, Current(change.Name.c_str()));
        if (change.Started)
            setenv(change.Name.c_str(), change.Started->c_str(), 1);
        else
            unsetenv(change.Name.c_str());
    }
}

StartingProgramEnvironment::~StartingProgramEnvironment()
{
    for (const auto& [name, value] : suspended_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

}  // namespace quilvern
