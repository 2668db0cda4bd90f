// The update from the PAD file's mirrors, through a recording page: each way
// the primary address fails hands the download to the next address, with a
// line on the page and a diagnostic line for each try.
#include "minisign_tool.h"
#include "steps/recording_page.h"
#include "wizard_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class MirrorDownload : public WizardRun {
protected:
    void SetUp() override
    {
        // Read once per process: every test of this program wants the lines.
        setenv("QUILVERN_DEBUG", "1", 1);
        WizardRun::SetUp();
        auto& http = odd.Http();
        http.Get("/busy/sample-2.0.zip", [](const httplib::Request&, httplib::Response& response) {
            response.status = 503;
            response.set_content("busy", "text/plain");
        });
        // Announces the whole update and ends the connection at a third.
        http.Get("/short/sample-2.0.zip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(update.size(), "application/octet-stream",
                                          [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                              sink.write(update.data(), update.size() / 3);
                                              return false;
                                          });
        });
        ASSERT_TRUE(odd.Start());
        mirror.Put("/mirror/sample-2.0.zip", update);
        ASSERT_TRUE(mirror.Listening());
        closed.Start();
        closedPort = closed.Port();
        closed.Stop();
    }
    void TearDown() override
    {
        unsetenv("QUILVERN_DEBUG");
        WizardRun::TearDown();
    }

    // The PAD file with the primary address and the mirrors, in that order.
    void ServeWithMirrors(const std::string& primary, const std::vector<std::string>& mirrors)
    {
        std::string text = PadText({}, primary);
        const char* elements[] = {"Secondary_Download_URL", "Additional_Download_URL_1", "Additional_Download_URL_2"};
        std::string added;
        for (std::size_t i = 0; i < mirrors.size(); ++i) added += Element(elements[i], mirrors[i]);
        text.insert(text.find("</XML_DIZ_INFO>"), added);
        server.Put("/pad.xml", text);
    }

    // Runs up to the download and through it, with the folder answered;
    // the diagnostic lines of the download step.
    // settingsFile: read before the command line's settings when given.
    std::string RunDownload(const std::string& settingsFile = {})
    {
        page = RecordingPage();
        page.FolderAnswers = {root + "/saved"};
        page.OnProcessMessages = [this] {
            // The message's second line names the address.
            const std::string message = page.Text(TextLine::Message);
            const auto from = message.find("\r\nDownloading from: ");
            if (from != std::string::npos && (hints.empty() || hints.back() != message.substr(from + 2)))
                hints.push_back(message.substr(from + 2));
        };
        StartInfo started = Started();
        if (!settingsFile.empty()) started.Parameters.insert(started.Parameters.begin(), "-f:" + settingsFile);
        core = std::make_unique<WizardCore>(page, started);
        core->Start();
        core->OnNext();
        testing::internal::CaptureStderr();
        core->OnNext();
        return testing::internal::GetCapturedStderr();
    }

    std::string ClosedUrl(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(closedPort) + path;
    }

    FileServer mirror;
    LoopbackServer odd;  // answers that are no file
    LoopbackServer closed;
    int closedPort = 0;
    RecordingPage page;
    std::unique_ptr<WizardCore> core;
    std::vector<std::string> hints;
};

TEST_F(MirrorDownload, EachFailureOfThePrimaryAddressGoesOnToTheSecondary)
{
    struct Row {
        const char* name;
        std::string primary;
        const char* reason;  // in the diagnostic line of the first try
    };
    const Row rows[] = {
        {"404", server.Url("/gone/sample-2.0.zip"), "HTTP status 404"},
        {"503", odd.Url("/busy/sample-2.0.zip"), "HTTP status 503"},
        {"closed port", ClosedUrl("/sample-2.0.zip"), "network error"},
        {"ended short", odd.Url("/short/sample-2.0.zip"), "network error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hints.clear();
        fs::remove(root + "/saved/sample-2.0.zip");
        const std::string secondary = mirror.Url("/mirror/sample-2.0.zip");
        ServeWithMirrors(row.primary, {secondary});
        const std::string diagnostics = RunDownload();
        EXPECT_TRUE(ReadWholeFile(root + "/saved/sample-2.0.zip") == update);
        EXPECT_EQ(page.Prompts, (std::vector<std::string>{"Select a folder to save sample-2.0.zip"}));
        EXPECT_EQ(page.StepsDone.count(StepEntry::DownloadUpdate), 1u);
        EXPECT_EQ(page.StepsFailed.count(StepEntry::DownloadUpdate), 0u);
        EXPECT_EQ(hints,
                  (std::vector<std::string>{"Downloading from: " + row.primary, "Downloading from: " + secondary}));
        const std::string first =
            "quilvern: download 1 of 2 from Primary_Download_URL \"" + row.primary + "\" failed (" + row.reason;
        EXPECT_NE(diagnostics.find(first), std::string::npos) << diagnostics;
        EXPECT_NE(diagnostics.find("): trying Secondary_Download_URL\n"), std::string::npos) << diagnostics;
        EXPECT_EQ(diagnostics.find("download 2 of 2"), std::string::npos) << diagnostics;
    }
}

// Every address is tried in order; when none serves the file, the download
// fails as it did with one address, and the last line says no more follow.
TEST_F(MirrorDownload, AllAddressesFailingIsAFailedDownload)
{
    ServeWithMirrors(odd.Url("/busy/sample-2.0.zip"),
                     {ClosedUrl("/a.zip"), mirror.Url("/mirror/missing.zip"), server.Url("/files/missing.zip")});
    const std::string diagnostics = RunDownload();
    EXPECT_TRUE(page.Prompts.empty());
    EXPECT_EQ(page.StepsFailed.count(StepEntry::DownloadUpdate), 1u);
    EXPECT_EQ(page.Text(TextLine::Message),
              "There was an error downloading the update file.\r\nPlease try again later of visit the website.");
    EXPECT_EQ(hints.size(), 4u);
    for (const char* line : {"download 1 of 4 from Primary_Download_URL", "): trying Secondary_Download_URL\n",
                             "download 2 of 4 from Secondary_Download_URL", "): trying Additional_Download_URL_1\n",
                             "download 3 of 4 from Additional_Download_URL_1", "): trying Additional_Download_URL_2\n",
                             "download 4 of 4 from Additional_Download_URL_2"})
        EXPECT_NE(diagnostics.find(line), std::string::npos) << line << "\n" << diagnostics;
    EXPECT_FALSE(fs::exists(core->Record().RunFolder + "sample-2.0.zip"));
    EXPECT_EQ(mirror.Hits("/mirror/missing.zip"), 1);
}

// The first address that serves the file ends the sequence; the saved name
// is the one the versions page showed, whatever the mirror's path says.
TEST_F(MirrorDownload, AWorkingPrimaryAddressLeavesTheMirrorsAlone)
{
    server.Put("/files/sample-2.0.zip", update);
    mirror.Put("/mirror/other-name.bin", "not this");
    ServeWithMirrors(server.Url("/files/sample-2.0.zip"), {mirror.Url("/mirror/other-name.bin")});
    const std::string diagnostics = RunDownload();
    EXPECT_TRUE(ReadWholeFile(root + "/saved/sample-2.0.zip") == update);
    EXPECT_EQ(mirror.Hits("/mirror/other-name.bin"), 0);
    EXPECT_EQ(diagnostics.find("trying"), std::string::npos) << diagnostics;

    fs::remove(root + "/saved/sample-2.0.zip");
    ServeWithMirrors(server.Url("/gone/sample-2.0.zip"), {mirror.Url("/mirror/other-name.bin")});
    RunDownload();
    EXPECT_EQ(ReadWholeFile(root + "/saved/sample-2.0.zip"), "not this");
    EXPECT_FALSE(fs::exists(root + "/saved/other-name.bin"));
}

// Cancel ends the whole sequence: no mirror is asked after it.
TEST_F(MirrorDownload, CancelDuringThePrimaryTriesNoMirror)
{
    server.Put("/files/sample-2.0.zip", std::string(64 * 1024 * 1024, 'x'));
    ServeWithMirrors(server.Url("/files/sample-2.0.zip"), {mirror.Url("/mirror/sample-2.0.zip")});
    page = RecordingPage();
    core = std::make_unique<WizardCore>(page, Started());
    core->Start();
    core->OnNext();
    page.OnProcessMessages = [&] {
        if (!page.ProgressReports.empty() && !core->Record().Cancelled) core->OnCancel();
    };
    core->OnNext();
    EXPECT_TRUE(core->Record().Cancelled);
    EXPECT_TRUE(page.Prompts.empty());
    EXPECT_EQ(mirror.Hits("/mirror/sample-2.0.zip"), 0);
}

class SignedMirrorDownload : public MirrorDownload {
protected:
    static void SetUpTestSuite()
    {
        suiteKeys = new SuiteKeys("quilvern-signed-mirror");
        keys = &suiteKeys->Folder;
        author = &suiteKeys->Author;
        other = &suiteKeys->Other;
    }
    static void TearDownTestSuite() { delete suiteKeys; }
    static std::string Signature(const std::string& bytes, const MinisignKey& key)
    {
        fs::create_directories(keys->File("release"));
        const std::string path = keys->Write("release/sample-2.0.zip", bytes);
        MinisignKey::Options options;
        options.SignatureFile = keys->File("release/signature");
        key.Sign(path, options);
        return ReadWholeFile(options.SignatureFile);
    }
    void ServeSignedPad(const std::string& primary, const std::vector<std::string>& mirrors)
    {
        ServeWithMirrors(primary, mirrors);
        fs::create_directories(keys->File("release"));
        const std::string path = keys->Write("release/pad.xml", ReadServed("/pad.xml"));
        MinisignKey::Options options;
        options.SignatureFile = keys->File("release/pad-signature");
        author->Sign(path, options);
        server.Put("/pad.xml.minisig", ReadWholeFile(options.SignatureFile));
    }
    std::string ReadServed(const std::string& path)
    {
        httplib::Client client("127.0.0.1", server.Port());
        auto answer = client.Get(path);
        return answer ? answer->body : std::string();
    }
    std::string KeyIni()
    {
        return scratch.Write("keyed.ini", "[Quilvern]\r\nPublicKey=" + author->PublicKeyLine() + "\r\n");
    }

    static inline SuiteKeys* suiteKeys = nullptr;
    static inline ScratchFolder* keys = nullptr;
    static inline MinisignKey* author = nullptr;
    static inline MinisignKey* other = nullptr;
};

// Each mirror's copy must verify with the signature beside it: a copy signed
// by another key is dropped and the next address tried.
TEST_F(SignedMirrorDownload, ABadSignatureOnOneAddressGoesOnToTheNext)
{
    server.Put("/files/sample-2.0.zip", update);
    server.Put("/files/sample-2.0.zip.minisig", Signature(update, *other));
    mirror.Put("/mirror/sample-2.0.zip.minisig", Signature(update, *author));
    ServeSignedPad(server.Url("/files/sample-2.0.zip"), {mirror.Url("/mirror/sample-2.0.zip")});
    const std::string diagnostics = RunDownload(KeyIni());
    EXPECT_TRUE(ReadWholeFile(root + "/saved/sample-2.0.zip") == update);
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip.minisig"), 1);
    EXPECT_EQ(mirror.Hits("/mirror/sample-2.0.zip.minisig"), 1);
    EXPECT_NE(diagnostics.find("download 1 of 2 from Primary_Download_URL \"" + server.Url("/files/sample-2.0.zip") +
                               "\" failed (its signature does not hold): trying Secondary_Download_URL"),
              std::string::npos)
        << diagnostics;

    // A mirror whose file is another one than the author signed fails too.
    fs::remove(root + "/saved/sample-2.0.zip");
    mirror.Put("/mirror/sample-2.0.zip", update + "tampered");
    RunDownload(KeyIni());
    EXPECT_FALSE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(page.StepsFailed.count(StepEntry::DownloadUpdate), 1u);
}

}  // namespace
