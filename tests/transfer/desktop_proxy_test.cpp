#include "desktop_proxy.h"

#include <gtest/gtest.h>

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

}  // namespace
