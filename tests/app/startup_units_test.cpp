// The display check and the --help/--version request.
#include "app/display_probe.h"
#include "app/usage_text.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quilvern;

namespace {

// A parameter counts only when it matches as a whole and in the same case. Other parameters may
// stand beside it, as "-a:x" does before "--version".
TEST(StartRequest, OnlyExactParametersAskForHelpOrVersion)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(StartRequestOf(V{}), StartRequest::RunWizard);
    EXPECT_EQ(StartRequestOf(V{"--help"}), StartRequest::ShowUsage);
    EXPECT_EQ(StartRequestOf(V{"-a:x", "--version"}), StartRequest::ShowVersion);
    EXPECT_EQ(StartRequestOf(V{"--version", "--help"}), StartRequest::ShowVersion);
    // Each of these comes close to a real switch: wrong case, one dash, extra letters, an added
    // value. Passed together they must still start the wizard.
    EXPECT_EQ(StartRequestOf(V{"--Help", "-help", "--helpme", "-s", "--version=1"}), StartRequest::RunWizard);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(VersionText().rfind("quilvern ", 0), 0u);
    EXPECT_NE(UsageText().find("-p:address"), std::string::npos);
}

// A Unix socket that accepts connections while the object lives.
class ListeningSocket {
public:
    // The constructor does not throw. A failed bind or listen shows only in ok(), which has to be
    // asked before the socket is relied on.
    explicit ListeningSocket(const std::string& path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and at most size - 1 bytes are copied, so the path ends in a zero
        // byte.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // bind creates the socket file and fails when the path exists. After listen the kernel
        // completes connections by itself, so the probe can connect although nothing here calls
        // accept.
        ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(fd_, 4) == 0;
    }
    // Closing leaves the socket file on disk, so a socket made outside the scratch folder needs
    // its own unlink.
    ~ListeningSocket() { close(fd_); }
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
};

TEST(DisplayAvailable, FollowsThePlatformAndTheDisplaysThatAnswer)
{
    ScratchFolder scratch{"quilvern-display"};
    const std::string runtime = scratch.Path();
    ListeningSocket wayland(runtime + "/wayland-test");
    ASSERT_TRUE(wayland.ok());
    ListeningSocket x11(runtime + "/x11:0");
    ASSERT_TRUE(x11.ok());
    const std::string x11Display = runtime + "/x11:0";
    // An X server with only its socket file, no abstract socket, on a number
    // no server here uses.
    std::string pathOnly;
    std::unique_ptr<ListeningSocket> pathOnlyServer;
    // On a machine where no X server ran yet the folder is missing; make it as
    // an X server does.
    if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
    for (int n = 30000 + getpid() % 20000; n < 59000 && pathOnly.empty(); n += 97) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(socket.c_str(), F_OK) == 0 || access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
            continue;
        pathOnlyServer = std::make_unique<ListeningSocket>(socket);
        if (pathOnlyServer->ok()) pathOnly = ":" + std::to_string(n);
    }
    ASSERT_FALSE(pathOnly.empty()) << "no socket could be made in /tmp/.X11-unix";
    struct Remove {
        std::string path;
        ~Remove() { unlink(path.c_str()); }
    } removeSocket{"/tmp/.X11-unix/X" + pathOnly.substr(1)};

    struct Case {
        DisplayEnvironment environment;
        bool available;
    };
    // clang-format off
    const Case cases[] = {
        {{"", "", "", ""}, false},
        {{"offscreen", "", "", ""}, true},
        {{"minimal:enable_fonts", "", "", ""}, true},
        {{"nonsense", x11Display, "", ""}, false},
        {{"xcb", "", "", ""}, false},
        {{"xcb", x11Display, "", ""}, true},
        {{"wayland;xcb", x11Display, "", ""}, true},
        {{"wayland", x11Display, "", ""}, false},
        {{"wayland", "", "wayland-test", runtime}, true},
        {{"wayland-egl", "", "wayland-test", runtime}, true},
        {{"xcb", pathOnly, "", ""}, true},
        {{"", pathOnly + ".0", "", ""}, true},
        {{"", "", "wayland-test", runtime}, true},
        {{"", "", "wayland-gone", runtime}, false},
        {{"", "", "wayland-test", ""}, false},
        {{"", x11Display, "", ""}, true},
        {{"", ":65000", "", ""}, false},
        {{"", "no-colon", "", ""}, false},
        {{"", "127.0.0.1:", "", ""}, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto& e = c.environment;
        EXPECT_EQ(DisplayAvailable(e), c.available) << "QT_QPA_PLATFORM=" << e.QtPlatform << " DISPLAY=" << e.X11Display
                                                    << " WAYLAND_DISPLAY=" << e.WaylandDisplay;
    }
}

}  // namespace
