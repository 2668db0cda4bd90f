#include "transfer/shown_address.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

TEST(ShownAddress, LookAlikeHostNamesShowInTheirIdnaForm)
{
    const std::pair<std::string, std::string> cases[] = {
        // "paypal" with a Cyrillic "p" and "a": one label, two scripts.
        {"http://\u0440\u0430ypal.example/login", "http://xn--ypal-43d9g.example/login"},
        {"https://www.\u0440\u0430ypal.example:8443/?x=\u0430", "https://www.xn--ypal-43d9g.example:8443/?x=\u0430"},
        {"\u0440\u0430ypal.example/info", "xn--ypal-43d9g.example/info"},
        // The port is no part of the host; user information ends at the last "@".
        {"http://\u0440\u0430ypal:8443/login", "http://xn--ypal-43d9g:8443/login"},
        {"http://me@x@\u0440\u0430ypal.example/", "http://me@x@xn--ypal-43d9g.example/"},
        // "\u00df" stays itself, as browsers resolve it (not "ss", the older rule).
        {"http://\u0440\u0430\u00dfpal.example/", "http://xn--pal-4ka853bzc.example/"},
        // One script per label: shown as written, as browsers do.
        {"http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0438\u0441\u043f\u044b\u0442\u0430\u043d\u0438\u0435/",
         "http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0438\u0441\u043f\u044b\u0442\u0430\u043d\u0438\u0435/"},
        {"http://\u043f\u0440\u0438\u043c\u0435\u0440.example/",
         "http://\u043f\u0440\u0438\u043c\u0435\u0440.example/"},
        {"http://b\u00fccher.example/", "http://b\u00fccher.example/"},
        {"http://\u4f8b\u3048.example/", "http://\u4f8b\u3048.example/"},  // Han with Hiragana: Japanese
        {"http://www.example.com/\u0440\u0430y", "http://www.example.com/\u0440\u0430y"},  // only the host counts
        {"http://www.example.com/", "http://www.example.com/"},
        {"", ""},
    };
    for (const auto& [address, shown] : cases) EXPECT_EQ(ShownAddress(address), shown) << address;
}

}  // namespace
