// Signatures made by the real minisign, in both of its algorithms, checked
// by the wizard's unit; and the ways a signature file can be wrong, each
// held against minisign's own verdict.
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "trust/signature_check.h"
#include "trust/signature_file.h"
#include "trust/signed_content.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace quilvern;

namespace quilvern {
// Failures name the reason, not its bytes.
void PrintTo(VerifyResult::Reason reason, std::ostream* out)
{
    *out << ReasonName(reason);
}
}  // namespace quilvern

namespace {

using Reason = VerifyResult::Reason;

// Splits at '\n' only and drops it. A final line end gives no empty last element, because the loop
// stops once start reaches the size: "a\nb\n" and "a\nb" both give {"a", "b"}. An empty line in
// between is kept as "", and a '\r' would stay at the end of its line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // On the last line without a line end, end is npos, so the count is far too large; substr
        // cuts it to what is left, and the line is kept whole before the break.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Undoes Lines for a text that ends in a line end. Every line gets one, the last included, so rows
// that need another ending build it themselves or cut it off afterwards.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::string Base64(const std::string& bytes)
{
    // The length libsodium gives includes the closing NUL. The 74 bytes of a signature line make
    // 25 groups of four, 100 characters, so the string starts out as 101 and loses one below.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // its NUL
    return text;
}

std::string Unbase64(const std::string& text)
{
    // Base64 never decodes to more bytes than it has characters, so the text's own size is room
    // enough; size then tells how many were really written, and the rest is cut off.
    std::string bytes(text.size(), '\0');
    std::size_t size = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                      &size, nullptr, sodium_base64_VARIANT_ORIGINAL);
    bytes.resize(size);
    return bytes;
}

// One bit of the bytes a base64 line holds, flipped.
std::string FlipInBase64(const std::string& line, std::size_t byte)
{
    std::string bytes = Unbase64(line);
    // One bit changes and the length does not, so the line still decodes and the damage is found
    // by a check of its contents, not of its form. at() throws on an offset beyond the bytes, so a
    // wrong offset in a row cannot pass unnoticed.
    bytes.at(byte) ^= 0x10;
    return Base64(bytes);
}

// One set of keys and one folder serve all tests of the suite. Signing the same name again
// replaces the file and its signature, so a test reads the .minisig straight after signing and
// keeps the text.
class SignedFiles : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite. The other three pointers
    // point into suiteKeys and are good only as long as it lives.
    static void SetUpTestSuite()
    {
        suiteKeys = new SuiteKeys("quilvern-trust");
        folder = &suiteKeys->Folder;
        author = &suiteKeys->Author;
        other = &suiteKeys->Other;
    }
    // Only suiteKeys is owned; deleting the others too would free parts of it a second time.
    static void TearDownTestSuite() { delete suiteKeys; }

    // value() throws when the line does not parse, so a test stops here and does not go on without
    // a key.
    static PublicKey AuthorKey() { return ParsePublicKey(author->PublicKeyLine()).value(); }

    // A file of the release, signed by the author; gives its path.
    static std::string SignedFile(const std::string& name, const std::string& bytes, bool legacy)
    {
        const std::string path = folder->Write(name, bytes);
        MinisignKey::Options options;
        options.Legacy = legacy;
        // The file must be written before this, as the signature is made over its bytes. It lands
        // beside the file as path + ".minisig", which is where the tests read it.
        author->Sign(path, options);
        return path;
    }

    static inline SuiteKeys* suiteKeys = nullptr;
    static inline ScratchFolder* folder = nullptr;
    static inline MinisignKey* author = nullptr;
    static inline MinisignKey* other = nullptr;
};

// Each row is signed by minisign and then verified twice, from the file on disk and from the bytes
// in memory; the two ways have to agree in reason, key id, trusted comment and wording.
TEST_F(SignedFiles, MinisignSignaturesOfBothAlgorithmsVerify)
{
    struct Row {
        const char* name;
        bool legacy;
        std::string bytes;
    };
    // The legacy row's bytes hold a NUL, so their length is given: 6 + 1 + 6 + 1 = 14. Taken from
    // the literal alone, the string would end after "binary".
    const Row rows[] = {
        {"prehashed", false, "<XML_DIZ_INFO>\r\n<Program_Version>2.0</Program_Version>\r\n</XML_DIZ_INFO>\r\n"},
        {"legacy", true, std::string("binary\0update\xff", 14)},
        {"prehashed, empty file", false, ""},
        {"legacy, empty file", true, ""},
    };
    // The key id minisign names in the .pub file's comment.
    const std::string pub = ReadWholeFile(author->PublicKeyFile());
    // "public key " is 11 characters long, so idStart is the first digit of the id; the id then
    // runs up to the end of the comment line.
    const std::size_t idStart = pub.find("public key ") + 11;
    const std::string keyId = pub.substr(idStart, pub.find('\n') - idStart);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = SignedFile("app-2.0.zip", row.bytes, row.legacy);
        const std::string signature = ReadWholeFile(path + ".minisig");
        const auto parsed = ParseSignature(signature);
        // Fatal, because the next line reads through parsed.Parsed.
        ASSERT_TRUE(parsed.Parsed) << parsed.Problem;
        EXPECT_EQ(parsed.Parsed->Algorithm, row.legacy ? SignatureAlgorithm::Legacy : SignatureAlgorithm::Prehashed);

        // The key read from the .pub file is the one of the settings line.
        const auto fromFile = ParsePublicKeyFile(pub);
        ASSERT_TRUE(fromFile);
        // Leave is given to the legacy rows alone. The prehashed rows have to verify while legacy
        // signatures are refused, which shows that the setting does not touch them.
        const LegacySignatures legacy = row.legacy ? LegacySignatures::Allowed : LegacySignatures::Refused;
        for (const VerifyResult& result : {VerifyFile(*fromFile, signature, path, "app-2.0.zip", legacy),
                                           VerifyText(AuthorKey(), signature, row.bytes, "app-2.0.zip", legacy)}) {
            EXPECT_EQ(result.Why, Reason::Verified) << result.Describe();
            EXPECT_EQ(result.KeyId, keyId);
            // The tab in front makes sure that the name is a part of its own in the comment, not
            // the tail of another part.
            EXPECT_NE(result.TrustedComment.find("\tfile:app-2.0.zip"), std::string::npos) << result.TrustedComment;
            EXPECT_EQ(result.Describe(),
                      "verified with key id " + keyId + ", trusted comment \"" + result.TrustedComment + "\"");
        }
        // One byte more is another file.
        EXPECT_EQ(VerifyText(AuthorKey(), signature, row.bytes + "x", {}, legacy).Why, Reason::BadSignature);
        // Without the author's leave a legacy signature is refused, and says why.
        const VerifyResult unallowed = VerifyText(AuthorKey(), signature, row.bytes);
        EXPECT_EQ(unallowed.Why, row.legacy ? Reason::LegacyRefused : Reason::Verified) << unallowed.Describe();
        if (row.legacy) {
            EXPECT_NE(unallowed.Describe().find("LegacySignatures=1"), std::string::npos);
        }
    }
}

// The global signature does not cover the algorithm: a prehashed signature
// relabelled "Ed" holds for the 64-byte digest of the file it signed, and
// minisign itself takes it. Its trusted comment still ends in "hashed",
// which is refused even where legacy signatures are allowed.
TEST_F(SignedFiles, APrehashedSignatureRelabelledLegacyNeverVerifies)
{
    const std::string bytes = "the real update\n" + std::string(3000, 'u');
    const std::string path = SignedFile("app-2.0.zip", bytes, false);
    std::vector<std::string> lines = Lines(ReadWholeFile(path + ".minisig"));
    // The decoded line is two bytes of algorithm, eight of key id and 64 of signature. Changing
    // byte 1 turns "ED" into "Ed" and leaves the key id and the signature as they were.
    std::string line = Unbase64(lines[1]);
    line[1] = 'd';
    lines[1] = Base64(line);
    const std::string relabelled = Joined(lines);
    // A prehashed signature is made over the BLAKE2b-512 digest of the file, a legacy one over the
    // file's own bytes. A file that consists of just this digest therefore fits the relabelled
    // signature.
    const Blake2b512 digest = HashBytes(bytes);
    const std::string digestBytes(digest.begin(), digest.end());
    const std::string digestFile = folder->Write("digest.zip", digestBytes);
    const std::string signatureFile = folder->Write("digest.zip.minisig", relabelled);
    // The premise of the test: the signature does hold for the digest file. Without this, a
    // mistake in building the pair would also end in BadSignature below, and the test would pass
    // for nothing.
    ASSERT_TRUE(author->MinisignAccepts(digestFile, signatureFile)) << "minisign no longer takes the relabelled one";
    // The reason must be the same under both settings: even with Refused it is BadSignature, not
    // LegacyRefused, so the user is not told to allow legacy signatures for such a file.
    for (const LegacySignatures legacy : {LegacySignatures::Refused, LegacySignatures::Allowed}) {
        for (const VerifyResult& result : {VerifyFile(AuthorKey(), relabelled, digestFile, "app-2.0.zip", legacy),
                                           VerifyText(AuthorKey(), relabelled, digestBytes, "app-2.0.zip", legacy)}) {
            EXPECT_EQ(result.Why, Reason::BadSignature) << result.Describe();
            EXPECT_NE(result.Describe().find("relabelled"), std::string::npos) << result.Describe();
        }
    }
}

// Each row changes a good signature file (or the signed file) one way. Where
// minisign must agree, its own "minisign -V" verdict is asked too.
TEST_F(SignedFiles, BadSignaturesFailForTheirReason)
{
    const std::string bytes = "release bytes\n" + std::string(5000, 'r');
    // The offsets in the rows follow the decoded signature line: byte 5 lies in the key id (2 to
    // 9), byte 40 in the signature (10 to 73). In the third line "trusted comment: " takes 17
    // characters, so index 20 is already in the signed text.
    struct Row {
        const char* name;
        // The signature file's text from the good one's lines; may change
        // the bytes checked and the file name asked for too.
        std::function<std::string(std::vector<std::string>& lines, std::string& bytes, std::string& fileName)> change;
        // The reason tells which check failed, so each row leaves the earlier ones intact. A
        // changed key id is WrongKey, though the signature bytes are still the author's.
        Reason why;
        bool minisignAccepts;  // its own verdict: it does not look at the file name
    };
    // Made over the same bytes as the good signature, so the key is what sets it apart.
    const std::string otherSignature = [&] {
        const std::string path = folder->Write("by-other.zip", bytes);
        other->Sign(path);
        return ReadWholeFile(path + ".minisig");
    }();
    // The author's own signature over the same bytes, but under another name. All cryptographic
    // checks hold, and only the name in the trusted comment gives it away.
    const std::string otherFile = [&] {
        const std::string path = folder->Write("app-1.0.zip", bytes);
        author->Sign(path);
        return ReadWholeFile(path + ".minisig");
    }();
    // clang-format off
    const Row rows[] = {
        {"as signed", [](auto& l, auto&, auto&) { return Joined(l); }, Reason::Verified, true},
        {"empty file", [](auto&, auto&, auto&) { return std::string(); }, Reason::Malformed, false},
        {"signature line cut short", [](auto& l, auto&, auto&) { l[1].resize(50); return Joined(l); }, Reason::Malformed, false},
        {"global signature line cut short", [](auto& l, auto&, auto&) { l[3].resize(40); return Joined(l); }, Reason::Malformed, false},
        // As long as a whole line, but its padding leaves a byte out.
        {"signature line a byte short", [](auto& l, auto&, auto&) { l[1] = Base64(Unbase64(l[1]).substr(0, 73)); return Joined(l); },
         Reason::Malformed, false},
        {"no global signature line", [](auto& l, auto&, auto&) { l.resize(3); return Joined(l); }, Reason::Malformed, false},
        {"first line not a comment", [](auto& l, auto&, auto&) { l[0] = "comment: x"; return Joined(l); }, Reason::Malformed, false},
        {"third line not a trusted comment", [](auto& l, auto&, auto&) { l[2] = "comment: x"; return Joined(l); }, Reason::Malformed, false},
        {"space after the signature", [](auto& l, auto&, auto&) { l[1] += " "; return Joined(l); }, Reason::Malformed, false},
        {"unknown algorithm", [](auto& l, auto&, auto&) { std::string b = Unbase64(l[1]); b[1] = 'X'; l[1] = Base64(b); return Joined(l); },
         Reason::Malformed, false},
        {"legacy and prehashed swapped", [](auto& l, auto&, auto&) { std::string b = Unbase64(l[1]); b[1] = b[1] == 'D' ? 'd' : 'D'; l[1] = Base64(b); return Joined(l); },
         Reason::BadSignature, false},
        {"another key", [&](auto&, auto&, auto&) { return otherSignature; }, Reason::WrongKey, false},
        {"one bit of the key id", [](auto& l, auto&, auto&) { l[1] = FlipInBase64(l[1], 5); return Joined(l); }, Reason::WrongKey, false},
        {"one bit of the file", [](auto& l, auto& b, auto&) { b[7] ^= 0x01; return Joined(l); }, Reason::BadSignature, false},
        {"one bit of the signature", [](auto& l, auto&, auto&) { l[1] = FlipInBase64(l[1], 40); return Joined(l); }, Reason::BadSignature, false},
        {"one bit of the trusted comment", [](auto& l, auto&, auto&) { l[2][20] ^= 0x01; return Joined(l); }, Reason::BadTrustedComment, false},
        {"trusted comment longer", [](auto& l, auto&, auto&) { l[2] += " "; return Joined(l); }, Reason::BadTrustedComment, false},
        {"one bit of the global signature", [](auto& l, auto&, auto&) { l[3] = FlipInBase64(l[3], 63); return Joined(l); }, Reason::BadTrustedComment, false},
        {"CR LF line endings", [](auto& l, auto&, auto&) { std::string t; for (auto& x : l) t += x + "\r\n"; return t; }, Reason::Verified, true},
        {"no final line end", [](auto& l, auto&, auto&) { std::string t = Joined(l); t.pop_back(); return t; }, Reason::Verified, true},
        {"lines after the fourth", [](auto& l, auto&, auto&) { return Joined(l) + "more\n"; }, Reason::Verified, true},
        {"another untrusted comment", [](auto& l, auto&, auto&) { l[0] = "untrusted comment: anything"; return Joined(l); }, Reason::Verified, true},
        {"genuine, of another file", [&](auto&, auto&, auto&) { return otherFile; }, Reason::WrongFile, true},
        {"names the file only as part of a longer name", [](auto& l, auto&, auto& n) { n = "2.0.zip"; return Joined(l); },
         Reason::WrongFile, true},
    };
    // clang-format on
    for (const bool legacy : {false, true}) {
        const std::string path = SignedFile("app-2.0.zip", bytes, legacy);
        const std::string good = ReadWholeFile(path + ".minisig");
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (legacy ? ", legacy" : ", prehashed"));
            // Fresh copies for each row, since change edits them in place; otherwise one row's
            // damage would carry over into the next.
            std::vector<std::string> lines = Lines(good);
            std::string checked = bytes;
            std::string fileName = "app-2.0.zip";
            // Has to run before the files are written, as it may alter checked and fileName as
            // well as give the signature text.
            const std::string text = row.change(lines, checked, fileName);
            const std::string file = folder->Write("checked.zip", checked);
            const std::string signatureFile = folder->Write("checked.zip.minisig", text);
            // Legacy signatures are allowed in both rounds, so that a legacy row gets as far as
            // its own reason and does not stop at LegacyRefused.
            const VerifyResult result = VerifyFile(AuthorKey(), text, file, fileName, LegacySignatures::Allowed);
            EXPECT_EQ(result.Why, row.why) << result.Describe();
            EXPECT_EQ(static_cast<bool>(result), row.why == Reason::Verified);
            EXPECT_EQ(author->MinisignAccepts(file, signatureFile), row.minisignAccepts);
        }
    }
}

// A file of the first lines only says what it lacks; its fourth line is
// not read where there is none.
TEST_F(SignedFiles, ASignatureFileOfFewerThanFourLinesSaysSo)
{
    const std::vector<std::string> lines = Lines(ReadWholeFile(SignedFile("short.zip", "bytes", false) + ".minisig"));
    // Makes sure that one, two and three lines are really fewer than the whole file has.
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t kept = 1; kept < 4; ++kept) {
        SCOPED_TRACE(kept);
        const std::vector<std::string> first(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kept));
        // Each start of the file is tried with and without its last line end; two lines count as
        // two either way.
        for (const std::string& text : {Joined(first), Joined(first).substr(0, Joined(first).size() - 1)}) {
            const SignatureParse parse = ParseSignature(text);
            EXPECT_FALSE(parse.Parsed);
            EXPECT_EQ(parse.Problem, "the signature file has fewer than four lines");
        }
    }
}

// Only a file that is not there counts as NoSignature. One that exists but cannot be taken as a
// signature file is Malformed, so the two cases stay apart for the caller.
TEST_F(SignedFiles, SignatureFilesThatCannotBeReadAreNoneOrMalformed)
{
    struct Row {
        const char* name;
        // A function, so that the file or folder is made when its row runs. The device row never
        // comes to an end, so reading it has to stop by itself.
        std::function<std::string()> make;  // gives the path
        std::optional<Reason> why;          // none: read
    };
    // clang-format off
    const Row rows[] = {
        {"missing", [] { return folder->File("missing.minisig"); }, Reason::NoSignature},
        {"a folder", [] { std::filesystem::create_directories(folder->File("dir.minisig")); return folder->File("dir.minisig"); },
         Reason::Malformed},
        {"a device", [] { return std::string("/dev/zero"); }, Reason::Malformed},
        {"64 KiB", [] { return folder->Write("full.minisig", std::string(MaxSignatureFileBytes, 'x')); }, std::nullopt},
        {"one byte more", [] { return folder->Write("big.minisig", std::string(MaxSignatureFileBytes + 1, 'x')); },
         Reason::Malformed},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SignatureFileRead read = ReadSignatureFile(row.make());
        // Text is there exactly when no failure is expected. The cap itself is still allowed:
        // MaxSignatureFileBytes are read, one more is refused.
        EXPECT_EQ(read.Text.has_value(), !row.why.has_value());
        if (row.why) {
            EXPECT_EQ(read.Failure.Why, *row.why) << read.Failure.Describe();
        }
    }
    // A good signature padded past the cap is refused, though minisign reads only its first lines.
    const std::string path = SignedFile("padded.zip", "bytes", false);
    // The padding alone is as long as the cap, so the genuine signature in front of it takes the
    // file over.
    const std::string padded = ReadWholeFile(path + ".minisig") + std::string(MaxSignatureFileBytes, '\n');
    const std::string paddedFile = folder->Write("padded.zip.minisig", padded);
    EXPECT_TRUE(author->MinisignAccepts(path, paddedFile));
    EXPECT_EQ(ReadSignatureFile(paddedFile).Failure.Why, Reason::Malformed);
}

TEST_F(SignedFiles, AnUnreadableSignedFileIsABadSignature)
{
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "prehashed");
        const std::string path = SignedFile("gone.zip", "bytes", legacy);
        const std::string signature = ReadWholeFile(path + ".minisig");
        // Removed only after the signature was read, so the signature is good and the signed file
        // is all that is lacking.
        std::filesystem::remove(path);
        const VerifyResult result = VerifyFile(AuthorKey(), signature, path, {}, LegacySignatures::Allowed);
        EXPECT_EQ(result.Why, Reason::BadSignature);
        EXPECT_NE(result.Detail.find("cannot open"), std::string::npos) << result.Detail;
        // A folder exists, unlike the removed file, but has no bytes to check; here only the
        // reason is compared, not the wording.
        EXPECT_EQ(VerifyFile(AuthorKey(), signature, folder->Path(), {}, LegacySignatures::Allowed).Why,
                  Reason::BadSignature);  // a folder
    }
}

}  // namespace
