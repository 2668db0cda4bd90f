/*
 * Covers the rules applied to a signature's trusted comment, a tab-separated list of name:value
 * parts, in plain calls without keys, files or a server. One function reads the time; two others
 * return the reason for a refusal, or an empty string when the signature is taken. The current
 * time is an argument, so results do not depend on the clock.
 */
#include "steps/signature_rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

constexpr std::int64_t Day = 86400;
constexpr std::int64_t Now = 1800000000;

TEST(SignatureRules, TheTimeIsTheTimestampPart)
{
    EXPECT_EQ(SignatureTime("timestamp:1700000000\tfile:pad.xml\thashed"), 1700000000);
    EXPECT_EQ(SignatureTime("file:pad.xml\ttimestamp:12"), 12);
    // The whole value must be digits and the part's name must match in full. The last value does
    // not fit in 64 bits and counts as no time rather than a wrapped one.
    for (const char* comment : {"", "file:pad.xml", "timestamp:", "timestamp:12x", "timestamp:-5", "timestamp: 12",
                                "timestamps:12", "timestamp:99999999999999999999"})
        EXPECT_EQ(SignatureTime(comment), std::nullopt) << comment;
}

TEST(SignatureRules, APadSignatureIsTakenOnlyWhenItsPartsFit)
{
    struct Row {
        const char* what;
        std::string comment;
        std::string address;
        // With 0 there is no age limit, and a comment without a time is then accepted unless one
        // was seen before.
        long maxAgeDays;
        std::optional<std::int64_t> seen;
        const char* says;  // "" taken
    };
    const std::string fresh = "timestamp:" + std::to_string(Now - Day);
    // Parts that are absent are accepted unless a limit or an earlier time calls for them. The
    // earlier time is an inclusive bound: with 100 seen, 99 is refused and 100 is taken. With a
    // limit of 2 days, a signature one day old passes and one three days old does not.
    const Row rows[] = {
        {"minisign's default", fresh + "\tfile:pad.xml\thashed", "http://h/pad/pad.xml", 0, {}, ""},
        {"no parts at all", "release", "http://h/pad.xml", 0, {}, ""},
        {"another file", fresh + "\tfile:other.xml", "http://h/pad.xml", 0, {}, "names file:other.xml"},
        {"the address's own, decoded, without query", "file:p a.xml", "http://h/p%20a.xml?x=1", 0, {}, ""},
        {"a local path", "file:pad.xml", "/srv/pad.xml", 0, {}, ""},
        {"older than seen", "timestamp:99", "http://h/pad.xml", 0, 100, "older than the signature verified before"},
        {"as old as seen", "timestamp:100", "http://h/pad.xml", 0, 100, ""},
        {"newer than seen", "timestamp:101", "http://h/pad.xml", 0, 100, ""},
        {"no time after one seen", "file:pad.xml", "http://h/pad.xml", 0, 100, "no timestamp"},
        {"within the age", fresh, "http://h/pad.xml", 2, {}, ""},
        {"beyond the age",
         "timestamp:" + std::to_string(Now - 3 * Day),
         "http://h/pad.xml",
         2,
         {},
         "more than MaxSignatureAge=2"},
        {"no time with an age", "file:pad.xml", "http://h/pad.xml", 2, {}, "MaxSignatureAge is set"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string why = PadSignatureRefusal({row.comment, row.address, row.maxAgeDays, Now, row.seen});
        // Acceptance must be exactly empty; a refusal needs only to contain the telling words, so
        // the rest of the message may change.
        if (*row.says == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(row.says), std::string::npos) << why;
    }
}

TEST(SignatureRules, AnUpdateSignatureNamesThePadsVersionOrNone)
{
    EXPECT_EQ(UpdateSignatureRefusal("timestamp:1\tfile:a.zip\tversion:2.0", "2.0"), "");
    EXPECT_EQ(UpdateSignatureRefusal("timestamp:1\tfile:a.zip", "2.0"), "");
    // A version part is optional, but once present it must equal the PAD file's version character
    // for character.
    EXPECT_NE(UpdateSignatureRefusal("file:a.zip\tversion:1.9", "2.0").find("names version:1.9"), std::string::npos);
    EXPECT_NE(UpdateSignatureRefusal("version:2.0.0", "2.0"), "");  // the same text, not the same order
}

}  // namespace
