#include "transfer/address_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quilvern;

namespace {

TEST(EncodeAddress, AsABrowserSendsIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://host/my file.zip", "http://host/my%20file.zip"},
        {"http://host/a\"b<c>d\\e^f`g{h|i}j", "http://host/a%22b%3Cc%3Ed%5Ce%5Ef%60g%7Bh%7Ci%7Dj"},
        {"http://host/\t\r\n\x7f", "http://host/%09%0D%0A%7F"},
        {"http://host/\xc3\xbc\xff", "http://host/%C3%BC%FF"},
        // Existing escapes, the query, the fragment and the rest stay as written.
        {"http://host/a%20b%2Fc?x=1&y=%41#frag", "http://host/a%20b%2Fc?x=1&y=%41#frag"},
        {"https://user:pw@host:8080/p;q=1/~a-b_c.d!$'()*+,=@", "https://user:pw@host:8080/p;q=1/~a-b_c.d!$'()*+,=@"},
        {"http://[::1]:80/x", "http://[::1]:80/x"},
        {"ftp://host/50% off", "ftp://host/50%%20off"},
        {"", ""},
    };
    for (const auto& [address, encoded] : cases) EXPECT_EQ(EncodeAddress(address), encoded) << address;
}

// A host name in another script becomes its IDNA form; only what follows it
// is escaped.
TEST(EncodeAddress, HostNamesInOtherScriptsInTheirIdnaForm)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0438\u0441\u043f\u044b\u0442\u0430\u043d\u0438\u0435/pad.xml",
         "http://xn--e1afmkfd.xn--80akhbyknj4f/pad.xml"},
        {"HTTP://\u041f\u0420\u0418\u041c\u0415\u0420.\u0438\u0441\u043f\u044b\u0442\u0430\u043d\u0438\u0435/",
         "HTTP://xn--e1afmkfd.xn--80akhbyknj4f/"},
        {"https://user:p\u00e4ss@b\u00fccher.example:8443/b\u00fccher?q=\u00fc#\u00fc",
         "https://user:p%C3%A4ss@xn--bcher-kva.example:8443/b%C3%BCcher?q=%C3%BC#%C3%BC"},
        {"b\u00fccher.example/pad.xml", "xn--bcher-kva.example/pad.xml"},  // no scheme: fetched as http
        {"ftp://b\u00fccher.example?x", "ftp://xn--bcher-kva.example?x"},
        // Not UTF-8, or no valid IDNA name: escaped with the rest, as before.
        {"http://b\xfc"
         "cher.example/",
         "http://b%FCcher.example/"},
        {"http://\u0301a.example/", "http://%CC%81a.example/"},  // a label may not start with a mark
        {"http://[::1]/\u00fc", "http://[::1]/%C3%BC"},
        {"/srv/b\u00fccher.xml", "/srv/b%C3%BCcher.xml"},
    };
    for (const auto& [address, encoded] : cases) EXPECT_EQ(EncodeAddress(address), encoded) << address;
}

// Mapped, full-width and other compatibility characters in a host name
// become ASCII: a delimiter, a control or a space made so is refused, never
// sent (libidn2's STD3 rules drop such characters silently, which would be
// another host: "127.0.0.1：80" as "127.0.0.180"). An ASCII host name with
// an escape, a control or a space is refused too: libcurl decodes escapes
// in a host name and maps what they give.
TEST(AddressToSend, HostNamesThatMapToDelimitersAreRefused)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"http://127.0.0.1\uFF1A18555/robots.txt", std::nullopt},  // ：
        {"127.0.0.1\uFF1A18555/robots.txt", std::nullopt},         // no scheme
        {"http://host\uFF0Fetc/passwd", std::nullopt},             // ／
        {"http://host\uFF1F.example/", std::nullopt},              // ？
        {"http://host\uFF03.example/", std::nullopt},              // ＃
        {"http://user\uFF20127.0.0.1/", std::nullopt},             // ＠
        {"http://b\u00fc`cher.example/", std::nullopt},            // a backtick
        {"http://b\u00fc\x01"
         "cher.example/",
         std::nullopt},                                  // a control
        {"http://b\u00fc cher.example/", std::nullopt},  // a space
        {"http://127.0.0.1%3A80/", std::nullopt},        // an escape in an ASCII host
        {"http://host\x01.example/", std::nullopt},
        {"\uFF46\uFF49\uFF4C\uFF45:///etc/passwd", "file:///etc/passwd"},  // sent so: CheckAddress compares schemes
        {"http://\uFF42\uFF55\uFF43\uFF48\uFF45\uFF52.example/", "http://bucher.example/"},
        {"http://b\u00fccher.example/x y", "http://xn--bcher-kva.example/x%20y"},
        {"http:/b\u00fccher.example/", "http:/xn--bcher-kva.example/"},   // libcurl reads one slash as two
        {"http://host.example/\uFF1A", "http://host.example/%EF%BC%9A"},  // not in the host: escaped
        {"file:/b\u00fccher/", "file:/b%C3%BCcher/"},                     // a path, no host
    };
    for (const auto& [address, sent] : cases) EXPECT_EQ(AddressToSend(address), sent) << address;
}

}  // namespace
