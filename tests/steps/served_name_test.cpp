// The name the server gives the update, through a recording page: where the
// PAD file's address names no file, the Content-Disposition name or the
// redirect target's is the one saved under, after the safe-name rule.
#include "minisign_tool.h"
#include "pad/update_file_name.h"
#include "steps/recording_page.h"
#include "wizard_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

// Runs the wizard against two servers: the inherited one gives out the PAD file, and host gives
// out the update under addresses that name it in different ways. A test sets disposition or
// signature, publishes the PAD file, then calls RunDownload, which leaves the page, the core and
// the name shown before the download for checking.
class ServedName : public WizardRun {
protected:
    void SetUp() override
    {
        WizardRun::SetUp();
        auto& http = host.Http();
        // The handlers capture this and read disposition, update and signature when a request
        // arrives, so a test can change them between runs without registering routes again.
        http.Get("/download", [this](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Disposition", disposition);
            response.set_content(update, "application/octet-stream");
        });
        // The address asked for ends in click.php, while the target has a file name and a query;
        // the name expected from it is tool-4.zip, without the query.
        http.Get("/click.php", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/files/tool-4.zip?token=1", 302);
        });
        http.Get("/files/tool-4.zip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(update, "application/octet-stream");
        });
        // The header names a different file on purpose: this address already names one, so
        // other.zip must be ignored and sample-2.0.zip kept.
        http.Get("/files/sample-2.0.zip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Disposition", "attachment; filename=\"other.zip\"");
            response.set_content(update, "application/octet-stream");
        });
        // One pattern answers for the signature beside whichever update address is asked for, with
        // whatever text signature holds at that moment.
        http.Get(R"(/.*\.minisig)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(signature, "text/plain");
        });
        // Starts only after the routes are registered; a fatal failure here keeps the test body
        // from running.
        ASSERT_TRUE(host.Start());
    }

    void Serve(const std::string& downloadAddress) { server.Put("/pad.xml", PadText({}, downloadAddress)); }

    // Through the download and the instructions; the name the folder dialog asked about.
    void RunDownload(const std::string& settingsFile = {})
    {
        // A fresh page for each run, so prompts, texts and failed steps seen afterwards belong to
        // this run alone. The folder answer must be set after this, or it would be lost.
        page = RecordingPage();
        page.FolderAnswers = {root + "/saved"};
        StartInfo started = Started();
        // The settings file is optional; without it the run has no key and no signature is needed.
        if (!settingsFile.empty()) started.Parameters.insert(started.Parameters.begin(), "-f:" + settingsFile);
        core = std::make_unique<WizardCore>(page, started);
        core->Start();
        core->OnNext();
        // Must be read between the two steps: the first OnNext shows the versions page, the second
        // does the download, from which the server's name becomes known.
        versionsPageName = page.Text(TextLine::FileName);
        core->OnNext();
    }

    LoopbackServer host;
    std::string disposition;
    std::string signature;
    RecordingPage page;
    // Declared after page, so it is destroyed first and the page it was built with outlives it.
    std::unique_ptr<WizardCore> core;
    std::string versionsPageName;
};

TEST_F(ServedName, TheServersNameIsSavedUnderWhereTheAddressNamesNoFile)
{
    struct Row {
        const char* label;
        std::string address;
        std::string disposition;
        std::string saved;  // "" : the address's own name
    };
    // In the second row both forms are given and filename* wins, its percent codes decoded to
    // UTF-8 bytes. Names with a path or a leading dot are refused as a whole rather than cleaned
    // up, so those rows fall back to the address's name.
    const Row rows[] = {
        {"Content-Disposition", host.Url("/download?file=dd-vis7.zip"), "attachment; filename=\"dd-vis7.zip\"",
         "dd-vis7.zip"},
        {"filename* first", host.Url("/download"), "attachment; filename=a.zip; filename*=UTF-8''caf%C3%A9.zip",
         "caf\xC3\xA9.zip"},
        {"the redirect target", host.Url("/click.php?id=4"), "", "tool-4.zip"},
        {"a name that leaves the folder", host.Url("/download"), "attachment; filename=\"../evil.zip\"", ""},
        {"a hidden name", host.Url("/download"), "attachment; filename=\".bashrc\"", ""},
        {"no name given", host.Url("/download"), "", ""},
        {"the address names a file", host.Url("/files/sample-2.0.zip"), "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts with an empty folder, because the listing below must hold exactly the
        // one file this row saved.
        fs::remove_all(root + "/saved");
        fs::create_directories(root + "/saved");
        disposition = row.disposition;
        Serve(row.address);
        RunDownload();
        // For the /download rows this is "download", which is also the expected name wherever
        // saved is empty.
        const std::string addressName = UpdateFileNameOf(row.address);
        const std::string saved = row.saved.empty() ? addressName : row.saved;
        // The versions page showed the address's name, known before the download.
        EXPECT_EQ(versionsPageName, addressName);
        EXPECT_TRUE(ReadWholeFile(root + "/saved/" + saved) == update) << saved;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root + "/saved")) names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{saved});
        // One prompt only, and it already carries the final name, so the name is settled before
        // the folder is asked for.
        EXPECT_EQ(page.Prompts, std::vector<std::string>{"Select a folder to save " + saved});
        EXPECT_EQ(core->Record().UpdateFileName, saved);
        // The finish page's link is the saved file's path.
        EXPECT_NE(core->Record().PageText.find("<link>" + root + "/saved/" + saved + "</link>"), std::string::npos)
            << core->Record().PageText;
        EXPECT_FALSE(fs::exists(root + "/saved/../evil.zip"));
    }
}

// With a key, the trusted comment must name the file as it is saved.
TEST_F(ServedName, WithAKeyTheSignatureMustNameTheServedName)
{
    fs::create_directories(root + "/author");
    fs::create_directories(root + "/release");
    const MinisignKey author(root + "/author");
    // Writes the bytes under the given name before signing, because the name of the signed file
    // ends up in the trusted comment. Each call overwrites the same signature file, so its text is
    // returned.
    const auto sign = [&](const std::string& name, const std::string& bytes) {
        const std::string path = scratch.Write("release/" + name, bytes);
        MinisignKey::Options options;
        options.SignatureFile = root + "/release/signature";
        author.Sign(path, options);
        return ReadWholeFile(options.SignatureFile);
    };
    const std::string ini = scratch.Write("keyed.ini", "[Quilvern]\r\nPublicKey=" + author.PublicKeyLine() + "\r\n");
    // Kept in one variable because the served and the signed bytes must be identical; the PAD file
    // has to verify before the update is even asked for.
    const std::string padText = PadText({}, host.Url("/download?file=dd-vis7.zip"));
    server.Put("/pad.xml", padText);
    server.Put("/pad.xml.minisig", sign("pad.xml", padText));
    disposition = "attachment; filename=\"dd-vis7.zip\"";

    signature = sign("dd-vis7.zip", update);
    RunDownload(ini);
    EXPECT_TRUE(ReadWholeFile(root + "/saved/dd-vis7.zip") == update);

    // Signed under the address's name, the file is not the one saved.
    fs::remove(root + "/saved/dd-vis7.zip");
    // The signature is genuine for these bytes, but its comment says file:download while the file
    // would be saved as dd-vis7.zip, so only the name can make it fail.
    signature = sign("download", update);
    RunDownload(ini);
    EXPECT_FALSE(fs::exists(root + "/saved/dd-vis7.zip"));
    // The refusal comes before the folder dialog, so the user is never asked where to put a file
    // that is not accepted.
    EXPECT_TRUE(page.Prompts.empty());
    EXPECT_EQ(page.StepsFailed.count(StepEntry::DownloadUpdate), 1u);
}

}  // namespace
