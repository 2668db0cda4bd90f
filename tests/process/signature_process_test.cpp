// The real quilvern binary with the author's key beside it, in silent mode:
// PAD files signed by the real minisign at test time and served on
// loopback, and what whoever starts the wizard or serves the files may do
// to get around the signature.
#include "child_process.h"
#include "loopback_server.h"
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"
#include "files/user_store.h"
#include "tested_binary.h"
#include "trust/signed_content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SignedProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suiteKeys = new SuiteKeys("quilvern-signed-process-keys");
        keys = &suiteKeys->Folder;
        author = &suiteKeys->Author;
        other = &suiteKeys->Other;
        fs::create_directories(keys->File("release"));
    }
    static void TearDownTestSuite() { delete suiteKeys; }

    void SetUp() override
    {
        ASSERT_TRUE(server.Listening());
        fs::create_directories(root + "/app");
        fs::create_directories(root + "/tmp");
        fs::create_directories(root + "/home");
        fs::copy_file(TestedBinary(), binary);
        fs::permissions(binary, fs::perms::owner_all);
    }

    // The signature minisign makes of bytes; trustedComment empty: minisign's own.
    static std::string Signature(const std::string& bytes, const MinisignKey& key,
                                 const std::string& trustedComment = {}, bool legacy = false)
    {
        const std::string path = keys->Write("release/pad.xml", bytes);
        MinisignKey::Options options;
        options.TrustedComment = trustedComment;
        options.Legacy = legacy;
        options.SignatureFile = keys->File("release/signature");
        key.Sign(path, options);
        return ReadWholeFile(options.SignatureFile);
    }

    std::string PadText(const std::string& version = "1.0") const
    {
        return "<XML_DIZ_INFO><Program_Info><Program_Version>" + version +
               "</Program_Version></Program_Info><Web_Info><Download_URLs><Primary_Download_URL>" +
               server.Url("/files/app-2.0.zip") + "</Primary_Download_URL></Download_URLs></Web_Info></XML_DIZ_INFO>";
    }

    // The PAD file (up to date for version 1.0) with a signature beside it.
    void ServePad(const std::string& text, const std::string& signature)
    {
        server.Put("/pad.xml", text);
        server.Put("/pad.xml.minisig", signature);
    }

    // The settings file beside the wizard: the check of Sample App 1.0 with
    // the author's key and these further lines.
    void Beside(const std::string& more = {}) const
    {
        WriteWholeFile(root + "/app/quilvern.ini",
                       "[Quilvern]\nAppName=Sample App\nVersion=1.0\nPadFile=" + server.Url("/pad.xml") +
                           "\nSilent=1\nPublicKey=" + author->PublicKeyLine() + "\n" + more);
    }

    struct Outcome {
        std::optional<int> Status;
        std::string Err;  // the diagnostic lines
    };
    // A named settings file with the whole check and these further lines.
    void Named(const std::string& name, const std::string& more) const
    {
        WriteWholeFile(root + "/" + name, "[Quilvern]\nAppName=Sample App\nVersion=1.0\nPadFile=" +
                                              server.Url("/pad.xml") + "\nSilent=1\n" + more);
    }

    Outcome Run(const std::vector<std::string>& parameters = {},
                const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {})
    {
        ChildProcess::Options options;
        options.argv = {binary};
        options.argv.insert(options.argv.end(), parameters.begin(), parameters.end());
        options.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                       {"TMPDIR", root + "/tmp"},        {"HOME", root + "/home"},  {"XDG_STATE_HOME", std::nullopt},
                       {"XDG_CACHE_HOME", std::nullopt}, {"XDG_RUNTIME_DIR", root}, {"QUILVERN_DEBUG", "1"}};
        options.env.insert(options.env.end(), env.begin(), env.end());
        options.workingFolder = root;
        options.stderrFile = root + "/err.txt";
        Outcome outcome;
        {
            ChildProcess child(options);
            outcome.Status = child.Wait(20s);
        }
        outcome.Err = ReadWholeFile(options.stderrFile);
        return outcome;
    }

    static inline SuiteKeys* suiteKeys = nullptr;
    static inline ScratchFolder* keys = nullptr;
    static inline MinisignKey* author = nullptr;
    static inline MinisignKey* other = nullptr;
    FileServer server;
    ScratchFolder scratch{"quilvern-signed-process"};
    const std::string root = scratch.Path();
    const std::string binary = root + "/app/quilvern";
};

const int UpToDate = ProcessStatus(ExitCode::Done);
const int NotAvailable = ProcessStatus(ExitCode::PadNotAvailable);

// The key beside the wizard is the author's: a settings file named by
// whoever starts the wizard neither clears it (no file, no key, no such
// file) nor replaces it with a key of their own.
TEST_F(SignedProcess, ANamedSettingsFileNeitherClearsNorReplacesTheKey)
{
    Beside();
    const std::string pad = PadText();
    ServePad(pad, Signature(pad, *author));
    ASSERT_EQ(Run().Status, UpToDate) << "the author's own signature";

    Named("nokey.ini", "");
    Named("otherkey.ini", "PublicKey=" + other->PublicKeyLine() + "\n");
    Named("emptykey.ini", "PublicKey=\n");
    const struct {
        const char* what;
        std::string signature;  // "" none served
        std::vector<std::string> parameters;
    } rows[] = {
        {"unsigned, -f:/dev/null",
         "",
         {"-f:/dev/null", "-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml"), "-s"}},
        {"unsigned, a named file without a key", "", {"-f:nokey.ini"}},
        {"unsigned, a named file with an empty key", "", {"-f:emptykey.ini"}},
        {"unsigned, a named file that does not exist", "", {"-f:missing.ini", "-s"}},
        {"signed with another key, a named file with that key", Signature(pad, *other), {"-f:otherkey.ini"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        server.Put("/pad.xml.minisig", row.signature);
        if (row.signature.empty()) server.Remove("/pad.xml.minisig");
        const Outcome outcome = Run(row.parameters);
        EXPECT_EQ(outcome.Status, NotAvailable) << outcome.Err;
    }
}

// The global signature does not cover the algorithm bytes: a prehashed
// signature relabelled legacy verifies (minisign itself takes it) for the
// 64-byte digest of what was signed. Legacy signatures are taken only
// where the file beside the wizard allows them, and one whose trusted
// comment says "hashed" never.
TEST_F(SignedProcess, LegacySignaturesOnlyWithTheAuthorsLeaveAndNeverRelabelled)
{
    const std::string pad = PadText();
    Named("loose.ini", "LegacySignatures=1\n");

    // A real legacy signature (minisign -l).
    ServePad(pad, Signature(pad, *author, {}, true));
    Beside();
    Outcome outcome = Run();
    EXPECT_EQ(outcome.Status, NotAvailable) << outcome.Err;
    EXPECT_NE(outcome.Err.find("legacy signature refused"), std::string::npos) << outcome.Err;
    EXPECT_EQ(Run({"-f:loose.ini"}).Status, NotAvailable) << "a named file allowed legacy signatures";
    Beside("LegacySignatures=1\n");
    EXPECT_EQ(Run().Status, UpToDate) << "the author allows legacy signatures beside the wizard";

    // The relabelled one, with the digest served as the PAD file.
    std::string signature = Signature(pad, *author);
    const auto lineStart = signature.find('\n') + 1;
    const auto lineEnd = signature.find('\n', lineStart);
    ASSERT_EQ(signature.substr(lineStart, 2), "RU") << "the base64 of \"ED\" begins with RU";
    signature.replace(lineStart, 2, "RW");  // "Ed": the second byte 'D' becomes 'd'
    ASSERT_LT(lineStart, lineEnd);
    const Blake2b512 digest = HashBytes(pad);
    ServePad(std::string(digest.begin(), digest.end()), signature);
    outcome = Run();
    EXPECT_EQ(outcome.Status, NotAvailable) << outcome.Err;
    EXPECT_NE(outcome.Err.find("relabelled"), std::string::npos) << outcome.Err;
}

// minisign's trusted comment holds "timestamp:<seconds>"; the newest time
// verified for a PAD address is kept in the state folder, and an older
// signature, genuine as it is, is an old PAD file sent again: in silent mode
// "not available", with the reason in the diagnostics. A damaged entry is
// ignored and replaced.
TEST_F(SignedProcess, AnOlderSignedPadFileIsNotTakenAgain)
{
    Beside();
    const std::string pad = PadText();
    const std::string older = Signature(pad, *author, "timestamp:1700000000\tfile:pad.xml");
    const std::string newer = Signature(pad, *author, "timestamp:1700000100\tfile:pad.xml");
    ServePad(pad, newer);
    ASSERT_EQ(Run().Status, UpToDate);
    const std::string entry =
        root + "/home/.local/state/quilvern/" + UserEntryName("pad-signature-time", server.Url("/pad.xml"));
    EXPECT_TRUE(fs::exists(entry)) << "the signature time was not kept";

    ServePad(pad, older);
    Outcome outcome = Run();
    EXPECT_EQ(outcome.Status, NotAvailable) << outcome.Err;
    EXPECT_NE(outcome.Err.find("older than the signature verified before"), std::string::npos) << outcome.Err;
    ServePad(pad, Signature(pad, *author, "file:pad.xml"));
    EXPECT_EQ(Run().Status, NotAvailable) << "a signature without a time after one with a time";
    ServePad(pad, newer);
    EXPECT_EQ(Run().Status, UpToDate) << "the same signature again";

    // A damaged entry reads as none, and the next verified time replaces it.
    WriteWholeFile(entry, "damaged");
    ServePad(pad, older);
    EXPECT_EQ(Run().Status, UpToDate);
    ServePad(pad, Signature(pad, *author, "timestamp:1600000000\tfile:pad.xml"));
    EXPECT_EQ(Run().Status, NotAvailable) << "the damaged entry was not replaced";
}

// MaxSignatureAge beside the wizard refuses a PAD signature older than that
// many days (a frozen release: a PAD file that says "up to date" forever).
TEST_F(SignedProcess, APadSignatureOlderThanTheMaximumAgeIsRefused)
{
    const std::string pad = PadText();
    const auto now = static_cast<long long>(std::time(nullptr));
    auto signedAt = [&](long long seconds) {
        return Signature(pad, *author, "timestamp:" + std::to_string(seconds) + "\tfile:pad.xml");
    };
    Beside("MaxSignatureAge=30\n");
    ServePad(pad, signedAt(now - 31 * 86400));
    Outcome outcome = Run();
    EXPECT_EQ(outcome.Status, NotAvailable) << outcome.Err;
    EXPECT_NE(outcome.Err.find("more than MaxSignatureAge=30"), std::string::npos) << outcome.Err;
    Named("no-age.ini", "MaxSignatureAge=0\n");
    EXPECT_EQ(Run({"-f:no-age.ini"}).Status, NotAvailable) << "a named file cleared the maximum age";
    ServePad(pad, Signature(pad, *author, "file:pad.xml"));
    EXPECT_EQ(Run().Status, NotAvailable) << "no timestamp with a maximum age";
    ServePad(pad, signedAt(now - 29 * 86400));
    EXPECT_EQ(Run().Status, UpToDate);

    // Without a maximum age any age is taken.
    fs::remove_all(root + "/home/.local");
    Beside();
    ServePad(pad, signedAt(now - 3000 * 86400));
    EXPECT_EQ(Run().Status, UpToDate);
}

// The PAD file of another program signed with the same key: its trusted
// comment names its own file, not the one of the PAD address.
TEST_F(SignedProcess, APadSignatureNamingAnotherFileIsRefused)
{
    Beside();
    const std::string pad = PadText();
    ServePad(pad, Signature(pad, *author, "timestamp:1700000000\tfile:other-program.xml"));
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.Status, NotAvailable) << outcome.Err;
    EXPECT_NE(outcome.Err.find("names file:other-program.xml"), std::string::npos) << outcome.Err;
    ServePad(pad, Signature(pad, *author, "timestamp:1700000000\tfile:pad.xml"));
    EXPECT_EQ(Run().Status, UpToDate);
    ServePad(pad, Signature(pad, *author, "timestamp:1700000001"));
    EXPECT_EQ(Run().Status, UpToDate) << "a trusted comment without file: is taken";
}

}  // namespace
