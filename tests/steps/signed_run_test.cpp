// The steps with the author's key in the settings, through a recording
// page: the PAD file and the update signed by the real minisign, served
// beside their files on loopback, and each way a signature can fail.
#include "minisign_tool.h"
#include "steps/recording_page.h"
#include "wizard_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

constexpr const char* DownloadFailed =
    "There was an error downloading the update file.\r\nPlease try again later of visit the website.";

class SignedRun : public WizardRun {
protected:
    static void SetUpTestSuite()
    {
        suiteKeys = new SuiteKeys("quilvern-signed-run");
        keys = &suiteKeys->Folder;
        author = &suiteKeys->Author;
        other = &suiteKeys->Other;
    }
    static void TearDownTestSuite() { delete suiteKeys; }

    // The signature minisign makes of bytes saved under name.
    static std::string Signature(const std::string& name, const std::string& bytes, const MinisignKey& key,
                                 const std::string& trustedComment = {})
    {
        fs::create_directories(keys->File("release"));
        const std::string path = keys->Write("release/" + name, bytes);
        MinisignKey::Options options;
        options.TrustedComment = trustedComment;
        // A name of its own: the longest file names leave no room for ".minisig".
        options.SignatureFile = keys->File("release/signature");
        key.Sign(path, options);
        return ReadWholeFile(options.SignatureFile);
    }

    // The PAD file and the update, each with the author's signature beside it.
    void ServeSigned(const PadContent& pad = {})
    {
        ServePad(pad);
        const std::string padText = PadText(pad, server.Url(pad.DownloadPath));
        server.Put("/pad.xml.minisig", Signature("pad.xml", padText, *author));
        server.Put("/files/sample-2.0.zip.minisig", Signature("sample-2.0.zip", update, *author));
    }

    // The wizard with a settings file that holds only the key.
    void Start(const std::vector<std::string>& extra = {}, const std::string& keyLine = author->PublicKeyLine())
    {
        const std::string ini = scratch.Write("keyed.ini", "[Quilvern]\r\nPublicKey=" + keyLine + "\r\n");
        std::vector<std::string> parameters = {"-f:" + ini};
        const StartInfo started = Started(extra);
        parameters.insert(parameters.end(), started.Parameters.begin(), started.Parameters.end());
        page = RecordingPage();
        // A fresh run: an earlier one's end is forgotten.
        SetEndProcessHandler([this](ExitCode code) { ended.push_back(code); });
        ended.clear();
        core = std::make_unique<WizardCore>(page, StartInfo{started.OwnExecutable, parameters});
        core->Start();
    }
    void Next() { core->OnNext(); }
    RunRecord& Record() { return core->Record(); }

    std::set<int> Marks() const
    {
        std::set<int> marks;
        for (StepEntry entry : page.StepsDone) marks.insert(static_cast<int>(entry) + 1);
        return marks;
    }
    // What the run's folder holds besides the probes' file.
    std::vector<std::string> RunFolderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(core->Record().RunFolder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    int SignatureRequests() const
    {
        int requests = 0;
        for (const auto& path : server.Paths()) requests += path.ends_with(".minisig");
        return requests;
    }

    static inline SuiteKeys* suiteKeys = nullptr;
    static inline ScratchFolder* keys = nullptr;
    static inline MinisignKey* author = nullptr;
    static inline MinisignKey* other = nullptr;

    RecordingPage page;
    std::unique_ptr<WizardCore> core;
};

TEST_F(SignedRun, SignedPadAndUpdateGoTheNormalWay)
{
    ServeSigned();
    Start();
    Next();
    EXPECT_EQ(server.Hits("/pad.xml.minisig"), 1);
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(page.Text(TextLine::PadVersion), "2.0");
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3}));

    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip.minisig"), 1);
    EXPECT_EQ(ReadWholeFile(root + "/saved/sample-2.0.zip"), update);
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3, 4, 5}));
    // The signatures are not left behind.
    EXPECT_EQ(RunFolderFiles(), (std::vector<std::string>{"sample-2.0.zip"}));
    EXPECT_TRUE(ended.empty());

    // Silent: the window appears for the update, as without a key.
    Start({"-s"});
    EXPECT_TRUE(page.WindowShown);
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
}

// The longest names a folder takes (255 bytes) are signed like any other:
// the signature is not saved under the update's name plus ".minisig".
TEST_F(SignedRun, AnUpdateWithTheLongestNameVerifies)
{
    const std::string name = std::string(251, 'u') + ".zip";
    PadContent pad;
    pad.DownloadPath = "/files/" + name;
    ServePad(pad);
    server.Put("/pad.xml.minisig", Signature("pad.xml", PadText(pad, server.Url(pad.DownloadPath)), *author));
    server.Put(pad.DownloadPath, update);
    server.Put(pad.DownloadPath + ".minisig", Signature(name, update, *author));
    Start();
    Next();
    ASSERT_EQ(Record().NextStep, Step::DownloadUpdate);
    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(server.Hits(pad.DownloadPath + ".minisig"), 1);
    EXPECT_TRUE(ReadWholeFile(root + "/saved/" + name) == update) << "the update was not saved whole";
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(RunFolderFiles(), (std::vector<std::string>{name}));
}

// The PAD file counts as not available: nothing of it is shown, and a
// silent run ends with PadNotAvailable.
TEST_F(SignedRun, APadFileWhoseSignatureFailsIsNotAvailable)
{
    struct Row {
        const char* name;
        std::function<void()> serve;
        std::string keyLine;
    };
    const std::string padText = PadText({}, server.Url("/files/sample-2.0.zip"));
    // clang-format off
    const Row rows[] = {
        {"no signature", [&] { ServeSigned(); server.Remove("/pad.xml.minisig"); }, author->PublicKeyLine()},
        {"an empty signature file", [&] { ServeSigned(); server.Put("/pad.xml.minisig", ""); }, author->PublicKeyLine()},
        {"signed with another key", [&] { ServeSigned(); server.Put("/pad.xml.minisig", Signature("pad.xml", padText, *other)); },
         author->PublicKeyLine()},
        {"changed after signing", [&] { ServeSigned(); server.Put("/pad.xml", padText + " "); }, author->PublicKeyLine()},
        {"a key setting that is no key", [&] { ServeSigned(); }, "RWT2hQWW67qnEbv1XxPjn6GQUgveLpT4si1nsDOBv1vIDHF"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.serve();
        Start({}, row.keyLine);
        Next();
        EXPECT_EQ(page.Text(TextLine::Message), "The PAD file with update information is not available.");
        EXPECT_EQ(Marks(), (std::set<int>{1}));
        for (TextLine line : {TextLine::PadVersion, TextLine::FileName, TextLine::FileSize, TextLine::ChangeNotes,
                              TextLine::ReleaseDate})
            EXPECT_EQ(page.Texts.count(line), 0u);
        EXPECT_EQ(page.LinkTexts.count(LinkText::WebSite), 0u);
        EXPECT_EQ(Record().PadText, "");
        EXPECT_EQ(Record().NextStep, Step::Closing);
        EXPECT_TRUE(RunFolderFiles().empty());

        Start({"-s"}, row.keyLine);
        EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::PadNotAvailable}));
        EXPECT_FALSE(page.WindowShown);
    }
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 0);
}

// The update is deleted, nothing is copied, and the step shows the download
// error as for a failed download.
TEST_F(SignedRun, AnUpdateWhoseSignatureFailsIsNotSaved)
{
    struct Row {
        const char* name;
        std::function<void()> serve;
    };
    // clang-format off
    const Row rows[] = {
        {"no signature", [&] { server.Remove("/files/sample-2.0.zip.minisig"); }},
        {"not a signature", [&] { server.Put("/files/sample-2.0.zip.minisig", "<html>Not found</html>"); }},
        {"a signature file over 64 KiB",
         [&] { server.Put("/files/sample-2.0.zip.minisig", Signature("sample-2.0.zip", update, *author) +
                                                               std::string(64 * 1024, '\n')); }},
        {"replaced by another file", [&] { server.Put("/files/sample-2.0.zip", "another file"); }},
        {"signed with another key",
         [&] { server.Put("/files/sample-2.0.zip.minisig", Signature("sample-2.0.zip", update, *other)); }},
        {"the signature of another release's file",
         [&] { server.Put("/files/sample-2.0.zip.minisig", Signature("sample-1.0.zip", update, *author)); }},
        {"a trusted comment without the file name",
         [&] { server.Put("/files/sample-2.0.zip.minisig", Signature("sample-2.0.zip", update, *author, "release 2.0")); }},
        // An old release's genuine file served for a newer PAD file, where file names carry no version.
        {"the signature names another version",
         [&] { server.Put("/files/sample-2.0.zip.minisig",
                          Signature("sample-2.0.zip", update, *author, "file:sample-2.0.zip\tversion:1.9")); }},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.Put("/files/sample-2.0.zip", update);
        ServeSigned();
        row.serve();
        Start();
        Next();
        ASSERT_EQ(Record().NextStep, Step::DownloadUpdate);
        page.FolderAnswers = {root + "/saved"};
        Next();
        EXPECT_EQ(page.Text(TextLine::Message), DownloadFailed);
        EXPECT_TRUE(page.Prompts.empty());
        EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3}));
        EXPECT_EQ(Record().NextStep, Step::Closing);
        EXPECT_TRUE(fs::is_empty(root + "/saved"));
        EXPECT_TRUE(RunFolderFiles().empty());
    }
}

// The update's trusted comment may name the version it is; it is saved
// when that is the PAD file's Program_Version.
TEST_F(SignedRun, AnUpdateSignedForThePadsVersionIsSaved)
{
    ServeSigned();
    server.Put("/files/sample-2.0.zip.minisig",
               Signature("sample-2.0.zip", update, *author, "timestamp:1700000000\tfile:sample-2.0.zip\tversion:2.0"));
    Start();
    Next();
    ASSERT_EQ(Record().NextStep, Step::DownloadUpdate);
    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(ReadWholeFile(root + "/saved/sample-2.0.zip"), update);
}

// Without a key nothing changes: no signature is asked for, and an unsigned
// release is saved.
TEST_F(SignedRun, WithoutAKeyNoSignatureIsAskedFor)
{
    ServePad({});
    core = std::make_unique<WizardCore>(page, Started());
    core->Start();
    Next();
    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(ReadWholeFile(root + "/saved/sample-2.0.zip"), update);
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 1);
    EXPECT_EQ(SignatureRequests(), 0);
}

}  // namespace
