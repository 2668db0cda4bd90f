#include "version/version_compare.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

using namespace quilvern;

namespace {

struct VersionCase {
    std::string pad;
    std::string installed;
    bool newer;
};

TEST(VersionCompare, DecidesWhetherPadVersionIsNewer)
{
    // clang-format off
    const VersionCase cases[] = {
        {"3.1.5", "3.1.4.27", true},
        {"3.1.4", "3.1.4.27", false},  // the PAD text runs out first
        {"3.1.4.28", "3.1.4", true},   // 28 against two spaces
        {"1.0.0", "1.0", true},        // 0 against a space
        {"1.0", "1.0.0", false},
        {"1.10", "1.9", true},  // numbers, not text
        {"1.9", "1.10", false},
        {"1.0b", "1.0a", true},
        {"1.0a", "1.0b", false},
        {"1.0 beta", "1.0", true},
        {"1.0", "1.0 beta", false},
        {"1.$A", "1.10", false},  // both read as 10
        {"v2", "1.5", true},      // 'v' above the space padded in front of "1"
        {" 1.0 ", "1.0", false},
        {"1.0", "\t1.0\r\n", false},
        {"1.0\x01", "1.0", false},
        {"1.0B", "1.0b", false},  // 'B' sorts before 'b'
        {"1.0b", "1.0B", true},
        {"2.0", "2.0", false},
        {"", "1.0", false},
        {"1.0", "", true},
        {"01.002", "1.2", false},  // equal numbers
        {"1.02.1", "1.2", true},
        // The first differing position decides; later tokens do not undo it.
        {"2.0", "1.9", true},
        {"1.9", "2.0", false},
        {"2.0.0", "1.9.9", true},
        {"2.1", "1.5.7", true},
        // Runs of delimiters count as one separator.
        {"1..2", "1.1", true},
        {"(1), 2;", "1.2", false},
        {"\"1:2\"", "1.2", false},
        {"1.2.", "1.2", false},
        {"1/2", "1.2", true},  // "/" belongs to the token
        // Hexadecimal numbers.
        {"x10", "15", true},
        {"0x1F", "31", false},
        {"$80000000", "1", false},  // wraps to the smallest 32-bit value
        {"1.0X0000000B", "1.10", true},
        // -1 is not a number, so these compare as text.
        {"1.-1", "1.0", true},    // "-1" against " 0": '-' above space
        {"1.-2", "1.-1", true},   // text: '2' above '1'
        {"1.-1", "1.-2", false},  // text, though -1 > -2
        {"$FFFFFFFF", "0", true},
        {"1.-3", "1.0", false},  // -3 is a number, below 0
        // Numbers out of the 32-bit range are text.
        {"2147483648", "2147483647", true},
        {"9999999999", "10", true},
        {"10", "9999999999", false},
        // Text comparison is on unsigned bytes.
        {"1.\xE9", "1.z", true},
        {"1.z", "1.\xE9", false},
        // A control character in a token sorts below the padding space.
        {"1.\tx", "1", false},
        // A PAD token much longer than the installed one: the padding stops
        // at eleven characters and the first byte still decides.
        {"1.abcdefghijklmnopqrstuvwxyz", "1.z", true},
        {"1.\x01" "bcdefghijklmnopqrstuvwxyz", "1.z", false},
        {"1.abcdefghijklmnop", "1.zzzzzzzzzzzz", true},
        // Installed tokens beyond the PAD text's last token are not looked at.
        {"1.0", "1.0.alpha", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(IsNewerVersion(c.installed, c.pad), c.newer)
            << "pad \"" << c.pad << "\" installed \"" << c.installed << '"';
    }
}

struct TokenCase {
    std::string rest;
    std::vector<std::string> tokens;
};

std::vector<std::string> AllTokens(std::string rest)
{
    std::vector<std::string> tokens;
    std::string token;
    while (NextVersionToken(rest, token)) tokens.push_back(token);
    EXPECT_EQ(token, "");
    EXPECT_EQ(rest, "");
    return tokens;
}

TEST(VersionCompare, SplitsAtTheEightDelimiters)
{
    // clang-format off
    const TokenCase cases[] = {
        {"3.1.4.27", {"3", "1", "4", "27"}},
        {"1.0 beta", {"1", "0", "beta"}},
        {" \"(1),2:3;4\" ", {"1", "2", "3", "4"}},
        {"..1..2..", {"1", "2"}},
        {"1-2+3_4/5\t6", {"1-2+3_4/5\t6"}},
        {"", {}},
        {".", {}},
        {";;;;", {}},
        {"x", {"x"}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(AllTokens(c.rest), c.tokens) << '"' << c.rest << '"';
}

TEST(VersionCompare, NextTokenCutsTokenAndOneDelimiter)
{
    struct {
        std::string rest;
        bool found;
        std::string token;
        std::string restAfter;
    } cases[] = {
        {"1.2", true, "1", "2"}, {"1..2", true, "1", ".2"}, {"..1", true, "1", ""}, {"1", true, "1", ""},
        {"1.", true, "1", ""},   {"..", false, "", ""},  // the last delimiter is kept by the skip, then cut with the empty token
        {".", false, "", ""},    {"", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string rest = c.rest;
        std::string token = "stale";
        EXPECT_EQ(NextVersionToken(rest, token), c.found) << '"' << c.rest << '"';
        EXPECT_EQ(token, c.token) << '"' << c.rest << '"';
        EXPECT_EQ(rest, c.restAfter) << '"' << c.rest << '"';
    }
}

TEST(VersionCompare, ViewTokensMatchTheTextCut)
{
    // The view form must cut exactly what the text form cuts, step by step.
    const std::string texts[] = {"3.1.4.27", " \"(1),2:3;4\" ", "..1..2..", "1..2", "..", ".", "", "x", "1.0 beta"};
    for (const auto& text : texts) {
        std::string rest = text;
        std::string token;
        std::string_view restView(text);
        std::string_view tokenView;
        bool found = true;
        while (found) {
            found = NextVersionToken(rest, token);
            EXPECT_EQ(NextVersionToken(restView, tokenView), found) << '"' << text << '"';
            EXPECT_EQ(tokenView, token) << '"' << text << '"';
            EXPECT_EQ(restView, rest) << '"' << text << '"';
        }
    }
}

// A PAD file may be megabytes long, and its version field with it; the
// comparison must stay proportional to the length of the texts.
TEST(VersionCompare, LongVersionsCompareInLinearTime)
{
    std::string many;
    many.reserve(4u << 20);
    while (many.size() < (4u << 20)) many += "1.";
    const std::string oneLongToken(4u << 20, '7');
    const struct {
        std::string pad;
        std::string installed;
        bool newer;
    } cases[] = {
        {many, "1", true},          // 1 = 1, then "1" against the empty token
        {"1", many, false},         // the PAD text runs out first
        {many, many + "2", false},  // equal up to the PAD text's end
        {many + "2", many + "1", true},
        {oneLongToken, "8", true},                  // text: '7' against the padding space
        {oneLongToken, oneLongToken + "0", false},  // a proper prefix
    };
    for (const auto& c : cases) {
        // Processor time, so that a busy machine does not fail the test; the
        // quadratic comparison this guards against took about a minute here.
        const std::clock_t start = std::clock();
        const bool newer = IsNewerVersion(c.installed, c.pad);
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_EQ(newer, c.newer) << "pad of " << c.pad.size() << " bytes, installed of " << c.installed.size();
        EXPECT_LT(seconds, 10.0) << "pad of " << c.pad.size() << " bytes, installed of " << c.installed.size();
    }
}

}  // namespace
