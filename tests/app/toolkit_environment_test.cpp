#include "app/toolkit_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace {

using Variables = std::vector<std::pair<std::string, std::optional<std::string>>>;

constexpr const char* Names[] = {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND", "TMPDIR"};

// The four variables after PrepareToolkitEnvironment, in a child of its
// own: the preparation is done once a process, and changes the environment.
std::string Prepared(const Variables& started, const std::string& privateFolder)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        for (const char* name : Names) unsetenv(name);
        for (const auto& [name, value] : started)
            if (value) setenv(name.c_str(), value->c_str(), 1);
        PrepareToolkitEnvironment(privateFolder);
        std::string seen;
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            seen += std::string(name) + (value ? "=" + std::string(value) : " unset") + "\n";
        }
        const bool written = write(pipeEnds[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string seen;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return seen;
}

// An empty variable counts as unset, as the toolkit and the D-Bus library
// take it; one that is set (a desktop session's) stays as it is, and the
// memory settings are only for a run without a bus.
TEST(ToolkitEnvironment, WhatIsMissingIsSetAndWhatIsThereStays)
{
    struct Case {
        const char* label;
        Variables started;
        std::string privateFolder;
        std::string prepared;
    };
    // clang-format off
    const Case cases[] = {
        {"a bare session", {}, "/run/private/",
         "XDG_RUNTIME_DIR=/run/private\nDBUS_SESSION_BUS_ADDRESS=disabled:\nGSETTINGS_BACKEND=memory\nTMPDIR unset\n"},
        {"both empty", {{"XDG_RUNTIME_DIR", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}}, "/run/private/",
         "XDG_RUNTIME_DIR=/run/private\nDBUS_SESSION_BUS_ADDRESS=disabled:\nGSETTINGS_BACKEND=memory\nTMPDIR unset\n"},
        {"no private folder", {{"TMPDIR", "/tmp"}}, "",
         "XDG_RUNTIME_DIR=/dev/null\nDBUS_SESSION_BUS_ADDRESS=disabled:\nGSETTINGS_BACKEND=memory\nTMPDIR=/dev/null\n"},
        {"a bus, no runtime folder", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}}, "/run/private/",
         "XDG_RUNTIME_DIR=/run/private\nDBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus\nGSETTINGS_BACKEND unset\nTMPDIR unset\n"},
        {"a desktop session",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}, {"TMPDIR", "/tmp"}},
         "/run/private/",
         "XDG_RUNTIME_DIR=/run/user/1000\nDBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus\nGSETTINGS_BACKEND unset\nTMPDIR=/tmp\n"},
        {"no bus, a settings backend chosen", {{"GSETTINGS_BACKEND", "dconf"}}, "/run/private/",
         "XDG_RUNTIME_DIR=/run/private\nDBUS_SESSION_BUS_ADDRESS=disabled:\nGSETTINGS_BACKEND=dconf\nTMPDIR unset\n"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Prepared(c.started, c.privateFolder), c.prepared) << c.label;
}

}  // namespace
