// The real quilvern binary given addresses whose host names map, under
// IDNA, to delimiters: the policy holds for the address libcurl is given,
// not only for the one written.
#include "child_process.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"
#include "tested_binary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace quilvern;

using namespace std::chrono_literals;

namespace {

class MappedAddresses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Listening()); }

    std::optional<int> Check(const std::string& padAddress)
    {
        ChildProcess::Options options;
        options.argv = {TestedBinary(), "-a:Sample App", "-v:1.0", "-p:" + padAddress, "-s"};
        options.env = {{"QT_QPA_PLATFORM", "offscreen"},
                       {"DISPLAY", std::nullopt},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"TMPDIR", root},
                       {"QUILVERN_DEBUG", "1"}};
        options.workingFolder = root;
        options.stderrFile = root + "/err.txt";
        ChildProcess child(options);
        return child.Wait(20s);
    }
    std::string Diagnostics() const { return ReadWholeFile(root + "/err.txt"); }

    FileServer server;
    ScratchFolder scratch{"quilvern-mapped"};
    const std::string root = scratch.Path();
};

const std::string Pad = "<XML_DIZ_INFO><Program_Version>1.0</Program_Version><Primary_Download_URL>"
                        "http://127.0.0.1:9/app-2.0.zip</Primary_Download_URL></XML_DIZ_INFO>";

// "ｆｉｌｅ" has no scheme as written, so libcurl's guess (http) was what the
// policy allowed; mapped it is "file:", and a local file was read.
TEST_F(MappedAddresses, AFullWidthSchemeIsNoLocalFile)
{
    const std::string pad = scratch.Write("pad.xml", Pad);
    const auto status = Check("\xEF\xBD\x86\xEF\xBD\x89\xEF\xBD\x8C\xEF\xBD\x85://" + pad);
    EXPECT_NE(status, ProcessStatus(ExitCode::Done)) << Diagnostics();
    EXPECT_EQ(Diagnostics().find("versions:"), std::string::npos) << "the local file was read:\n" << Diagnostics();
    EXPECT_NE(Diagnostics().find("refused address"), std::string::npos) << Diagnostics();
}

// A full-width colon, slash, question mark, number sign or at sign in a
// host name became a real delimiter: "127.0.0.1：PORT" reached that port.
TEST_F(MappedAddresses, FullWidthDelimitersInAHostNameAreRefused)
{
    server.Put("/pad.xml", Pad);
    const std::string port = server.Url("").substr(std::string("http://127.0.0.1:").size());
    const struct {
        const char* what;
        std::string address;
    } rows[] = {
        {"colon", "http://127.0.0.1\xEF\xBC\x9A" + port + "/pad.xml"},
        {"colon, no scheme", "127.0.0.1\xEF\xBC\x9A" + port + "/pad.xml"},
        {"slash", "http://127.0.0.1:" + port + "\xEF\xBC\x8Fpad.xml"},
        {"at sign", "http://user\xEF\xBC\xA0"
                    "127.0.0.1:" +
                        port + "/pad.xml"},
        {"question mark", "http://127.0.0.1\xEF\xBC\x9F:" + port + "/pad.xml"},
        {"number sign", "http://127.0.0.1\xEF\xBC\x83:" + port + "/pad.xml"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = server.Hits("/pad.xml");
        const auto status = Check(row.address);
        EXPECT_NE(status, ProcessStatus(ExitCode::Done)) << Diagnostics();
        EXPECT_EQ(server.Hits("/pad.xml"), before) << "the mapped address was fetched:\n" << Diagnostics();
    }
}

}  // namespace
