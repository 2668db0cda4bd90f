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

namespace {

TEST(NamesNoFile, NoExtensionOrAServerScript)
{
    for (const char* name : {"download", "uc", "click.php", "get.PHP", "a.asp", "b.aspx", "c.cgi", "d.jsp", "downloads",
                             "trailing.", ".profile", ""})
        EXPECT_TRUE(NamesNoFile(name)) << name;
    for (const char* name : {"dd-vis7.zip", "setup.exe", "tool-1.0.tar.gz", "php.zip", "notes.phps"})
        EXPECT_FALSE(NamesNoFile(name)) << name;
}

TEST(ServedFileName, ContentDispositionFirstThenTheRedirectTarget)
{
    const struct {
        const char* disposition;
        const char* finalAddress;
        std::string name;
    } cases[] = {
        {"attachment; filename=\"dd-vis7.zip\"", "http://h.example/download?file=dd-vis7.zip", "dd-vis7.zip"},
        {"attachment; filename=tool.zip", "", "tool.zip"},
        {"ATTACHMENT; FILENAME = \"a;b.zip\" ; size=3", "", "a;b.zip"},
        {"attachment; filename=\"q\\\"x.zip\"", "", "q\"x.zip"},
        // filename* wins wherever it stands, in UTF-8 or ISO-8859-1.
        {"attachment; filename=\"fallback.zip\"; filename*=UTF-8''%E2%82%AC%20rates.zip", "", "\xE2\x82\xAC rates.zip"},
        {"attachment; filename*=iso-8859-1'de'M%FCller.zip; filename=x.zip", "", "M\xC3\xBCller.zip"},
        // Another charset cannot be read: the plain name stands.
        {"attachment; filename*=KOI8-R''%C1.zip; filename=plain.zip", "", "plain.zip"},
        // A name with a path is returned as sent: the safe-name rule refuses it.
        {"attachment; filename=\"../../.bashrc\"", "", "../../.bashrc"},
        // Without a name in the header, where the redirects ended.
        {"", "http://h.example/files/tool-4.zip?token=1", "tool-4.zip"},
        {"inline", "http://h.example/files/My%20Tool.zip", "My Tool.zip"},
        {"", "http://h.example/click.php?id=4", ""},
        {"", "http://h.example/downloads", ""},
        {"attachment; filename=", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ServedFileName(c.disposition, c.finalAddress), c.name) << c.disposition;
}

}  // namespace
