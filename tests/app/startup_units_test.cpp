// The display check and the --help/--version request.
#include "app/display_probe.h"
#include "app/usage_text.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quilvern;

namespace {

TEST(StartRequest, OnlyExactParametersAskForHelpOrVersion)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(StartRequestOf(V{}), StartRequest::RunWizard);
    EXPECT_EQ(StartRequestOf(V{"--help"}), StartRequest::ShowUsage);
    EXPECT_EQ(StartRequestOf(V{"-a:x", "--version"}), StartRequest::ShowVersion);
    EXPECT_EQ(StartRequestOf(V{"--version", "--help"}), StartRequest::ShowVersion);
    EXPECT_EQ(StartRequestOf(V{"--Help", "-help", "--helpme", "-s", "--version=1"}), StartRequest::RunWizard);
    EXPECT_EQ(VersionText().rfind("quilvern ", 0), 0u);
    EXPECT_NE(UsageText().find("-p:address"), std::string::npos);
}

// A Unix socket that accepts connections while the object lives.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(fd_, 4) == 0;
    }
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
