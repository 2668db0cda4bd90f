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

// A bidi override in a host name reversed what follows: "<U+202E>moc.elgoog"
// read as "google.com". Such characters, and controls and zero-width ones,
// show as the escapes of their bytes wherever they stand.
TEST(ShownAddress, HiddenCharactersShowAsEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://\u202Emoc.elgoog", "http://%E2%80%AEmoc.elgoog"},
        {"http://www.example.com/\u202Efdp.exe", "http://www.example.com/%E2%80%AEfdp.exe"},
        {"http://exa\u200Bmple.com/", "http://exa%E2%80%8Bmple.com/"},
        {"http://example.com/\u2066x\u2069\u061C\u200E\u200F\u2060\uFEFF",
         "http://example.com/%E2%81%A6x%E2%81%A9%D8%9C%E2%80%8E%E2%80%8F%E2%81%A0%EF%BB%BF"},
        {"http://example.com/a\x1b[31mb\nc\x7f", "http://example.com/a%1B[31mb%0Ac%7F"},
        {"http://example.com/\u0085", "http://example.com/%C2%85"},                             // C1, as UTF-8
        {"http://\u0440\u0430ypal.example/\u202E", "http://xn--ypal-43d9g.example/%E2%80%AE"},  // with a look-alike
        {"http://example.com/\x85", "http://example.com/\x85"},  // one byte: a Windows-1252 letter
        {"http://\u05E9\u05DC\u05D5\u05DD.example/", "http://\u05E9\u05DC\u05D5\u05DD.example/"},  // Hebrew itself
    };
    for (const auto& [address, shown] : cases) EXPECT_EQ(ShownAddress(address), shown) << address;
}

}  // namespace
