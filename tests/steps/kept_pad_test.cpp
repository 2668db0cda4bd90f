// Repeated checks of an unchanged PAD file, through a recording page: the
// answer kept in the user's cache is asked about with If-None-Match and
// If-Modified-Since, and a "not modified" costs well under a kilobyte on the
// wire, measured by a relay that counts every byte each way.
#include "counting_proxy.h"
#include "files/user_store.h"
#include "minisign_tool.h"
#include "steps/recording_page.h"
#include "transfer/kept_answer.h"
#include "wizard_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

struct PadRequest {
    std::string IfNoneMatch;
    std::string IfModifiedSince;
};

class KeptPad : public WizardRun {
protected:
    void SetUp() override
    {
        setenv("QUILVERN_DEBUG", "1", 1);
        WizardRun::SetUp();
        // About 10 KB, as real PAD files are.
        // Text that compresses about as real change notes do.
        PadContent pad;
        std::uint32_t state = 7;
        while (pad.ChangeInfo.size() < 9500) {
            state = state * 1103515245u + 12345u;
            pad.ChangeInfo += "word" + std::to_string(state % 100000) + (state % 7 == 0 ? ".\n" : " ");
        }
        padText = PadText(pad, "http://127.0.0.1:9/files/sample-2.0.zip");
        host.Http().Get("/pad.xml", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            requests.push_back(
                {request.get_header_value("If-None-Match"), request.get_header_value("If-Modified-Since")});
            response.set_header("ETag", etag);
            response.set_header("Last-Modified", "Sun, 03 Jan 2027 10:00:00 GMT");
            if (request.get_header_value("If-None-Match") == etag) {
                response.status = 304;
                return;
            }
            response.set_content(padText, "text/xml");
        });
        host.Http().Get("/pad.xml.minisig", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            response.set_header("ETag", "\"sig-" + etag.substr(1));
            if (request.get_header_value("If-None-Match") == "\"sig-" + etag.substr(1)) {
                response.status = 304;
                return;
            }
            response.set_content(signature, "text/plain");
        });
        ASSERT_TRUE(host.Start());
        proxy = std::make_unique<CountingProxy>(host.Port());
        ASSERT_TRUE(proxy->Listening());
        installed = "2.0";
    }
    void TearDown() override
    {
        unsetenv("QUILVERN_DEBUG");
        WizardRun::TearDown();
    }

    // A silent check through the relay; its diagnostic lines.
    std::string Check(const std::string& settingsFile = {})
    {
        // A fresh run: an earlier one's end is forgotten.
        SetEndProcessHandler([this](ExitCode code) { ended.push_back(code); });
        ended.clear();
        page = RecordingPage();
        StartInfo started = Started({"-s"});
        for (std::string& parameter : started.Parameters)
            if (parameter.starts_with("-p:")) parameter = "-p:" + PadUrl();
        if (!settingsFile.empty()) started.Parameters.insert(started.Parameters.begin(), "-f:" + settingsFile);
        core = std::make_unique<WizardCore>(page, started);
        testing::internal::CaptureStderr();
        core->Start();
        return testing::internal::GetCapturedStderr();
    }
    std::string PadUrl() const { return proxy->Url("/pad.xml"); }
    std::string EntryPath(const std::string& kind, const std::string& address) const
    {
        return root + "/cache/quilvern/" + UserEntryName(kind, address);
    }

    LoopbackServer host;
    std::unique_ptr<CountingProxy> proxy;
    std::mutex mutex;
    std::vector<PadRequest> requests;
    std::string padText;
    std::string etag = "\"pad-1\"";
    std::string signature;
    RecordingPage page;
    std::unique_ptr<WizardCore> core;
};

TEST_F(KeptPad, ARepeatedCheckOfAnUnchangedPadMovesUnderOneKilobyte)
{
    Check();
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
    const std::uint64_t first = proxy->Sent() + proxy->Answered();
    // The whole file, gzip-compressed on the way.
    EXPECT_GT(first, padText.size() / 5);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].IfNoneMatch, "");
    const fs::path entry = EntryPath("pad-answer", PadUrl());
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(fs::status(entry).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(root + "/cache/quilvern").permissions(), fs::perms::owner_all);

    proxy->Reset();
    const std::string diagnostics = Check();
    const std::uint64_t repeated = proxy->Sent() + proxy->Answered();
    RecordProperty("FirstCheckBytes", std::to_string(first));
    RecordProperty("RepeatedCheckBytes", std::to_string(repeated));
    EXPECT_LE(repeated, 1024u) << "sent " << proxy->Sent() << ", answered " << proxy->Answered();
    ASSERT_EQ(requests.size(), 2u) << diagnostics;
    EXPECT_EQ(requests[1].IfNoneMatch, "\"pad-1\"");
    EXPECT_EQ(requests[1].IfModifiedSince, "Sun, 03 Jan 2027 10:00:00 GMT");
    // Read exactly as a downloaded one: up to date again, the same values.
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
    EXPECT_EQ(core->Record().PadVersion, "2.0");
    EXPECT_EQ(core->Record().PadText.View(), padText);
    EXPECT_NE(diagnostics.find(" not modified: the kept copy of " + std::to_string(padText.size()) + " bytes is used"),
              std::string::npos)
        << diagnostics;

    // A changed file is fetched whole and kept in place of the old one.
    {
        std::lock_guard lock(mutex);
        etag = "\"pad-2\"";
        padText.replace(padText.find("<Program_Version>2.0<"), 21, "<Program_Version>2.1<");
    }
    Check();
    EXPECT_TRUE(ended.empty());  // newer: the window shows
    EXPECT_EQ(core->Record().PadVersion, "2.1");
    std::string why;
    const auto kept = ReadKeptAnswer(root + "/cache/quilvern", "pad-answer", PadUrl(), MaxPadFileBytes, why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->ETag, "\"pad-2\"");
    EXPECT_TRUE(kept->Body == padText);
}

// A damaged entry, or one another user owns, is never trusted: the check
// asks without conditions and the entry is replaced.
TEST_F(KeptPad, ADamagedOrForeignEntryIsIgnoredAndReplaced)
{
    struct Row {
        const char* name;
        void (*spoil)(const std::string& path);
    };
    const Row rows[] = {
        {"damaged",
         [](const std::string& path) {
             const std::string content = ReadWholeFile(path);
             WriteWholeFile(path, content.substr(0, content.find("ETag")) + "garbage\n");
         }},
        {"owned by another user",
         [](const std::string& path) {
             if (::chown(path.c_str(), 12345, 12345) != 0) ADD_FAILURE() << "chown failed";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.name) == "owned by another user" && ::geteuid() != 0) continue;
        requests.clear();
        Check();
        const std::string entry = EntryPath("pad-answer", PadUrl());
        ASSERT_TRUE(fs::exists(entry));
        row.spoil(entry);
        const std::string diagnostics = Check();
        EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].IfNoneMatch, "") << diagnostics;
        EXPECT_NE(diagnostics.find("no kept answer of"), std::string::npos) << diagnostics;
        struct stat info {};
        ASSERT_EQ(::stat(entry.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        std::string why;
        EXPECT_TRUE(ReadKeptAnswer(root + "/cache/quilvern", "pad-answer", PadUrl(), MaxPadFileBytes, why)) << why;
    }
}

// A cache that cannot be written costs the shortcut, never the check.
TEST_F(KeptPad, ACacheThatCannotBeWrittenNeverFailsACheck)
{
    WriteWholeFile(root + "/cache", "a file where the folder would be");
    const std::string diagnostics = Check();
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
    EXPECT_NE(diagnostics.find("is not kept: "), std::string::npos) << diagnostics;
    Check();
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].IfNoneMatch, "");
}

// With a key, the kept PAD file and its kept signature are verified again
// on every run: a kept copy changed in the cache is not available.
TEST_F(KeptPad, WithAKeyTheKeptSignatureIsVerifiedEveryTime)
{
    fs::create_directories(root + "/author");
    const MinisignKey author(root + "/author");
    const std::string padFile = scratch.Write("pad.xml", padText);
    MinisignKey::Options options;
    options.SignatureFile = root + "/pad.minisig";
    author.Sign(padFile, options);
    signature = ReadWholeFile(options.SignatureFile);
    const std::string ini = scratch.Write("keyed.ini", "[Quilvern]\r\nPublicKey=" + author.PublicKeyLine() + "\r\n");

    Check(ini);
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
    EXPECT_TRUE(fs::exists(EntryPath("pad-signature-answer", proxy->Url("/pad.xml.minisig"))));
    std::string diagnostics = Check(ini);
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::Done});
    EXPECT_NE(diagnostics.find("/pad.xml.minisig\" not modified"), std::string::npos) << diagnostics;
    EXPECT_NE(diagnostics.find("signature of \"" + PadUrl() + "\": "), std::string::npos) << diagnostics;

    // The server still says "not modified"; the kept copy no longer matches.
    std::string why;
    auto kept = ReadKeptAnswer(root + "/cache/quilvern", "pad-answer", PadUrl(), MaxPadFileBytes, why);
    ASSERT_TRUE(kept) << why;
    kept->Body.replace(kept->Body.find("<Program_Version>2.0<"), 21, "<Program_Version>9.9<");
    ASSERT_EQ(WriteKeptAnswer(root + "/cache/quilvern", "pad-answer", PadUrl(), *kept), "");
    Check(ini);
    EXPECT_EQ(ended, std::vector<ExitCode>{ExitCode::PadNotAvailable});
}

}  // namespace
