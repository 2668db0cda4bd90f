// The pieces around a verification: the public key as the settings and the
// .pub file hold it, the file name in the trusted comment, and where a
// file's signature is fetched from.
#include "trust/public_key.h"
#include "trust/signature_address.h"
#include "trust/signature_check.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

// A key made by "minisign -G"; its .pub file's comment names id 11A7BAEB960585F6.
constexpr const char* KeyLine = "RWT2hQWW67qnEbv1XxPjn6GQUgveLpT4si1nsDOBv1vIDHFhIRf2M3Ub";
// Without a line end, so that each row can add "\n" or "\r\n" itself.
constexpr const char* KeyComment = "untrusted comment: minisign public key 11A7BAEB960585F6";

TEST(PublicKeys, OnlyAMinisignEd25519KeyLineIsAKey)
{
    const std::string line = KeyLine;
    // A key is 42 bytes: two of algorithm, eight of id, 32 of key. That makes exactly 56
    // characters without padding. Cut to 52 they hold 39 bytes; "AA==" adds one more, so the text
    // is 56 characters long again but holds only 40 bytes. "RUT2" in place of "RWT2" changes the
    // algorithm from "Ed" to "ED" and nothing else.
    struct Row {
        const char* name;
        std::string text;
        bool isKey;
    };
    // clang-format off
    const Row rows[] = {
        {"the key line", line, true},
        {"with surrounding white space", " \t" + line + "\r\n", true},
        {"the whole .pub file", std::string(KeyComment) + "\n" + line + "\n", false},
        {"cut short", line.substr(0, 52), false},
        {"as long, but its padding leaves two bytes out", line.substr(0, 52) + "AA==", false},
        {"one character more", line + "A", false},
        {"a character outside base64", line.substr(0, 55) + "!", false},
        {"another algorithm (ED)", "RUT2" + line.substr(4), false},
        {"a signature line", "RUT2hQWW67qnEZ9jzdbmlF2S2NgN0+X/OOb5AUQkTClKGwPXhXfWOPV9YpxWeegOnJAFKYN50+gs/QQxTp7W9KQeYGhs0QqS6gQ=", false},
        {"empty", "", false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto key = ParsePublicKey(row.text);
        // Fatal on a mismatch, so that the id is compared only for rows that are meant to give a
        // key.
        ASSERT_EQ(key.has_value(), row.isKey);
        if (key) {
            EXPECT_EQ(KeyIdText(key->Id), "11A7BAEB960585F6");
        }
    }
}

// The file form needs both lines, the reverse of ParsePublicKey, which refuses the whole file. A
// good key on the second line is not enough without a comment above it, and a key on the third
// line is not searched for.
TEST(PublicKeys, ThePubFileGivesTheKeyOfItsSecondLine)
{
    const std::string comment = KeyComment;
    const std::string line = KeyLine;
    struct Row {
        const char* name;
        std::string text;
        bool isKey;
    };
    // clang-format off
    const Row rows[] = {
        {"as minisign writes it", comment + "\n" + line + "\n", true},
        {"CR LF, no final line end", comment + "\r\n" + line, true},
        {"the key line alone", line, false},
        {"no comment line first", line + "\n" + line + "\n", false},
        {"an empty second line", comment + "\n\n" + line + "\n", false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto key = ParsePublicKeyFile(row.text);
        ASSERT_EQ(key.has_value(), row.isKey);
        if (key) {
            EXPECT_EQ(KeyIdText(key->Id), "11A7BAEB960585F6");
        }
    }
}

// The id's bytes are stored lowest first and written as one hexadecimal number, highest first and
// without leading zeros. In the second row the last byte, 0x07, comes first and loses its zero,
// which leaves 15 digits, "7C5CC4D5BB8D210".
TEST(PublicKeys, KeyIdsAreWrittenAsMinisignWritesThem)
{
    struct Row {
        KeyId id;
        const char* text;
    };
    // clang-format off
    const Row rows[] = {
        {{0xF6, 0x85, 0x05, 0x96, 0xEB, 0xBA, 0xA7, 0x11}, "11A7BAEB960585F6"},
        {{0x10, 0xD2, 0xB8, 0x5B, 0x4D, 0xCC, 0xC5, 0x07}, "7C5CC4D5BB8D210"},
        {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
    };
    // clang-format on
    for (const auto& row : rows) EXPECT_EQ(KeyIdText(row.id), row.text);
}

// A part between tabs must be "file:" and the name, whole and in the same case.
// "file:app-2.0.zip.old" and "file:x/app-2.0.zip" therefore do not name app-2.0.zip. Spaces do not
// separate parts: they may stand inside a name, and "release app-2.0.zip file:app-2.0.zip" is a
// single part that does not start with "file:".
TEST(TrustedComments, NameTheFileAsOneOfTheirTabSeparatedParts)
{
    struct Row {
        const char* comment;
        const char* file;
        bool names;
    };
    // clang-format off
    const Row rows[] = {
        {"timestamp:1700000000\tfile:app-2.0.zip\thashed", "app-2.0.zip", true},
        {"timestamp:1700000000\tfile:app-2.0.zip", "app-2.0.zip", true},
        {"file:app-2.0.zip", "app-2.0.zip", true},
        {"file:my app 2.0.zip", "my app 2.0.zip", true},
        {"timestamp:1700000000\tfile:app-1.0.zip\thashed", "app-2.0.zip", false},
        {"timestamp:1700000000\tfile:app-2.0.zip.old", "app-2.0.zip", false},
        {"timestamp:1700000000\tfile:x/app-2.0.zip", "app-2.0.zip", false},
        {"timestamp:1700000000\tfile:APP-2.0.ZIP", "app-2.0.zip", false},
        {"release app-2.0.zip file:app-2.0.zip", "app-2.0.zip", false},
        {"", "app-2.0.zip", false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.comment);
        EXPECT_EQ(NamesFile(row.comment, row.file), row.names);
    }
}

// The path ends at the first '?' or '#', whichever comes first, so in "#a?b" the '?' belongs to
// the fragment. A slash in the query does not count as path either. An address without a path gets
// a "/" first; otherwise ".minisig" would become part of the host name.
TEST(SignatureAddresses, MinisigGoesAtTheEndOfThePath)
{
    struct Row {
        const char* address;
        const char* signature;
    };
    // clang-format off
    const Row rows[] = {
        {"http://127.0.0.1/pad.xml", "http://127.0.0.1/pad.xml.minisig"},
        {"https://h.example/dl/app-2.0.zip?session=1&x=2", "https://h.example/dl/app-2.0.zip.minisig?session=1&x=2"},
        {"https://h.example/dl/app.zip#top", "https://h.example/dl/app.zip.minisig#top"},
        {"https://h.example/dl/app.zip#a?b", "https://h.example/dl/app.zip.minisig#a?b"},
        {"https://h.example/get?file=a/b.zip", "https://h.example/get.minisig?file=a/b.zip"},
        {"http://h.example", "http://h.example/.minisig"},
        {"http://h.example?x=1", "http://h.example/.minisig?x=1"},
        {"http://h.example/", "http://h.example/.minisig"},
        {"h.example/pad.xml", "h.example/pad.xml.minisig"},
        {"file:///srv/pad.xml", "file:///srv/pad.xml.minisig"},
        {"ftp://user@h.example:21/pub/my pad.xml", "ftp://user@h.example:21/pub/my pad.xml.minisig"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        // The whole address is compared, so query, fragment, user, port and spaces must come
        // through unchanged.
        EXPECT_EQ(SignatureAddress(row.address), row.signature);
    }
}

}  // namespace
