#include "transfer/address_encoding.h"

#include <gtest/gtest.h>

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

}  // namespace
