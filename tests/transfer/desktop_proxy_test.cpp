/*
 * Table tests for two proxy decisions: which entry of a desktop's proxy list to use, and whether
 * an address points at this machine.
 */
#include "transfer/desktop_proxy.h"

#include <gtest/gtest.h>

using namespace quilvern;

namespace {

TEST(FirstUsableProxy, TakesTheFirstOneLibcurlCanUse)
{
    using List = std::vector<std::string>;
    const std::pair<List, std::optional<std::string>> cases[] = {
        {{"direct://"}, ""},
        {{"http://proxy:3128"}, "http://proxy:3128"},
        {{"pac+http://wpad/wpad.dat", "SOCKS5://proxy:1080", "direct://"}, "SOCKS5://proxy:1080"},
        {{"wpad://", "direct://"}, ""},
        {{"socks://proxy:1080"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [listed, expected] : cases)
        EXPECT_EQ(FirstUsableProxy(listed), expected) << (listed.empty() ? "(none)" : listed.front());
}

// The whole 127.x.x.x range counts, but a name that merely begins with 127, such as 127.example,
// does not.
TEST(NamesLoopbackHost, OnlyThisMachine)
{
    // clang-format off
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/pad.xml", true}, {"http://127.1.2.3/x", true},  {"http://LOCALHOST/x", true},
        {"http://[::1]:80/x", true},             {"127.0.0.1:9/x", true},       {"http://127.example/x", false},
        {"http://host.invalid/x", false},        {"http://10.0.0.1/x", false},  {"not an address", false},
    };
    // clang-format on
    for (const auto& [address, loopback] : cases) EXPECT_EQ(NamesLoopbackHost(address), loopback) << address;
}

}  // namespace
