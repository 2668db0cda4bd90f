#include "transfer/address_policy.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace quilvern;

namespace {

using Use = AddressUse;

TEST(AddressPolicy, UsesBySchemes)
{
    struct Row {
        std::string address;
        // OpenFromPad, OpenFromSettings, DownloadFromSettings, DownloadFromPad, Redirect
        bool allowed[5];
    };
    // clang-format off
    const Row rows[] = {
        {"http://host/pad.xml", {true, true, true, true, true}},
        {"HTTPS://host/pad.xml", {true, true, true, true, true}},
        {"ftp://host/file.zip", {true, true, true, true, true}},
        {"ftps://host/file.zip", {true, true, true, true, true}},
        {"file:///etc/passwd", {false, true, true, false, false}},
        {"FILE:/etc/passwd", {false, true, true, false, false}},
        // No scheme for libcurl (no ":/" after it): libcurl fetches these
        // over http, or finds them malformed; for the opener a mail form and a path.
        {"mailto:help@example.invalid", {false, true, true, true, false}},
        {"/home/user/Desktop/setup.exe", {false, true, true, true, false}},
        {"host.example/pad.xml", {false, true, true, true, false}},
        {"localhost:8080/pad.xml", {false, false, true, true, false}},
        {"javascript:alert(1)", {false, false, true, true, false}},
        {"dict://host/x", {false, false, false, false, false}},
        {"gopher://host/x", {false, false, false, false, false}},
        {"smb://host/share/x.exe", {false, false, false, false, false}},
        {"c:/windows/x.exe", {false, true, false, false, false}},
        {"http:page", {false, true, true, true, false}},
        {"", {false, false, false, false, false}},
    };
    // clang-format on
    const Use uses[] = {Use::OpenFromPad, Use::OpenFromSettings, Use::DownloadFromSettings, Use::DownloadFromPad,
                        Use::Redirect};
    for (const auto& row : rows)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(IsAllowed(uses[i], row.address), row.allowed[i]) << '"' << row.address << "\" use " << i;
}

// What the web site row and button may open from a PAD file: web and ftp
// pages only, never a local program or another scheme.
TEST(AddressPolicy, PagesFromThePadFile)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://sample.example/", true}, {"Ftp://files.example/", true}, {"ftps://files.example/", true},
        {"file:///etc/passwd", false},    {"/usr/bin/xterm", false},      {"mailto:help@x", false},
        {" http://lead.example/", false}, {"javascript:alert(1)", false}, {"x-scheme-handler://a", false},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(IsAllowed(Use::OpenFromPad, address), expected) << address;
}

// For downloads the policy must read an address the way libcurl will, or a
// scheme it refuses could still reach libcurl (and the other way round).
TEST(AddressPolicy, DownloadSchemesAgreeWithLibcurl)
{
    const std::set<std::string> padSchemes = {"http", "https", "ftp", "ftps"};
    for (const char* address :
         {"http://h/x", "FTPS://h/x", "h.example/x", "ftp.example/x", "localhost:1/x", "file:///x", "dict://h/x",
          "c:/x", "javascript:alert(1)", "mailto:a@b", "scp://h/x", "http:/h/x"}) {
        SCOPED_TRACE(address);
        std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
        // One libcurl cannot read fails as malformed, whatever the policy says.
        if (curl_url_set(url.get(), CURLUPART_URL, address, CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            continue;
        char* scheme = nullptr;
        ASSERT_EQ(curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0), CURLUE_OK);
        const std::string curlScheme = scheme;
        curl_free(scheme);
        EXPECT_EQ(IsAllowed(Use::DownloadFromPad, address), padSchemes.count(curlScheme) == 1) << curlScheme;
        EXPECT_EQ(IsAllowed(Use::DownloadFromSettings, address),
                  padSchemes.count(curlScheme) == 1 || curlScheme == "file")
            << curlScheme;
    }
}

TEST(AddressPolicy, LibcurlProtocolListsMatchTheTable)
{
    EXPECT_STREQ(CurlProtocols(Use::DownloadFromSettings), "http,https,ftp,ftps,file");
    EXPECT_STREQ(CurlProtocols(Use::DownloadFromPad), "http,https,ftp,ftps");
    EXPECT_STREQ(CurlProtocols(Use::Redirect), "http,https,ftp,ftps");
    EXPECT_STREQ(CurlProtocols(Use::OpenFromPad), "");
}

TEST(AddressScheme, SchemeOrPath)
{
    const std::pair<std::string, std::string> cases[] = {
        {"https://host/", "https"}, {"MailTo:a@b", "mailto"}, {"x-app+1.2:thing", "x-app+1.2"},
        {"C:\\setup.exe", ""},      {"/tmp/a:b", ""},         {"1http://host/", ""},
        {"setup.exe", ""},          {":nothing", ""},         {"ht tp://host/", ""},
    };
    for (const auto& [address, scheme] : cases) EXPECT_EQ(AddressScheme(address), scheme) << address;
}

TEST(WithWebScheme, AHostNameFirstOpensAsHttp)
{
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com/info", "http://www.example.com/info"},
        {"www.example.com", "http://www.example.com"},
        {"example.com:8080/x", "http://example.com:8080/x"},
        {"my-tool.example.org?lang=en", "http://my-tool.example.org?lang=en"},
        {"sub.example.com#top", "http://sub.example.com#top"},
        {"127.0.0.1/x", "http://127.0.0.1/x"},
        {"\xD0\xBF\xD1\x80.\xD1\x80\xD1\x84/", "http://\xD0\xBF\xD1\x80.\xD1\x80\xD1\x84/"},
        // A scheme, or no host name first: unchanged.
        {"http://www.example.com/", "http://www.example.com/"},
        {"HTTPS://www.example.com/", "HTTPS://www.example.com/"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"mailto:info@example.com", "mailto:info@example.com"},
        {"info@example.com", "info@example.com"},
        {"localhost/info", "localhost/info"},  // no dot
        {"/usr/bin/xterm", "/usr/bin/xterm"},
        {"./run.sh", "./run.sh"},
        {".example.com/", ".example.com/"},
        {"-x.example.com/", "-x.example.com/"},
        {"www.example.com\\x", "www.example.com\\x"},
        {"C:\\tool.exe", "C:\\tool.exe"},
        {"", ""},
    };
    for (const auto& [address, opened] : cases) EXPECT_EQ(WithWebScheme(address), opened) << address;
    // What it gives is opened only where the table allows it.
    EXPECT_TRUE(IsAllowed(AddressUse::OpenFromPad, WithWebScheme("www.example.com/info")));
    EXPECT_FALSE(IsAllowed(AddressUse::OpenFromPad, WithWebScheme("/usr/bin/xterm")));
}

TEST(AddressToOpen, MailAddressesLoseTheirParameters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"mailto:help@example.invalid", "mailto:help@example.invalid"},
        {"mailto:help@example.invalid?attach=/etc/shadow&body=x", "mailto:help@example.invalid"},
        {"MAILTO:help@example.invalid#x?y", "MAILTO:help@example.invalid"},
        {"mailto:help@example.invalid?", "mailto:help@example.invalid"},
        {"mailto:?to=a@b", "mailto:"},
        // Other links stay as written, queries included.
        {"https://host/page?a=1#top", "https://host/page?a=1#top"},
        {"/home/u/setup?.exe", "/home/u/setup?.exe"},
        {"", ""},
    };
    for (const auto& [link, opened] : cases) EXPECT_EQ(AddressToOpen(link), opened) << link;
}

}  // namespace
