#include "pad/update_file_name.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

TEST(UpdateFileNameOf, TheLastPathSegmentDecodedAsABrowserNamesADownload)
{
    const struct {
        const char* address;
        std::string name;
    } cases[] = {
        {"http://h.example/a/b/setup.exe", "setup.exe"},
        {"http://h.example/files/setup.exe?source=pad", "setup.exe"},
        {"http://h.example/files/setup.exe#top", "setup.exe"},
        {"http://h.example/get.php?file=notes/setup.exe", "get.php"},  // a "/" in the query is no segment
        {"http://h.example/dl#part/x.zip?y", "dl"},
        {"http://h.example/%D0%B7%D0%B0-2.1.tar.gz", "\xD0\xB7\xD0\xB0-2.1.tar.gz"},
        {"http://h.example/My%20App%2b1.zip", "My App+1.zip"},
        {"http://h.example/a+b.zip", "a+b.zip"},    // "+" is no space outside a form
        {"http://h.example/100%.zip", "100%.zip"},  // not an escape
        {"http://h.example/x%2.zip", "x%2.zip"},    // too short
        {"http://h.example/x%G1.zip", "x%G1.zip"},  // not hex
        {"http://h.example/x%", "x%"},
        {"http://h.example/a%2Fb.zip", "a/b.zip"},  // decoded: the safe-name rule refuses it
        {"http://h.example/%2E%2E", ".."},
        {"http://h.example/a%00b", std::string("a\0b", 3)},
        {"http://h.example/a&lt;b.zip", "a&lt;b.zip"},  // no entities are decoded
        {"http://h.example/latest/", ""},
        {"http://h.example", ""},
        {"http://h.example?x=/y.zip", ""},
        {"ftp://user@h.example:21/pub/tool.tgz", "tool.tgz"},
        {"www.example.com/files/setup.exe?x", "setup.exe"},  // no scheme: fetched as http
        {"setup.exe", "setup.exe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateFileNameOf(c.address), c.name) << c.address;
}

}  // namespace
