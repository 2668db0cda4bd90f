// The steps driven through a recording page, without any toolkit: every row
// of the step transitions, interactive and silent, against loopback servers.
#include "silent_server.h"
#include "files/user_store.h"
#include "steps/recording_page.h"
#include "steps/skipped_version.h"
#include "wizard_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace std::string_literals;

namespace {

class StepCore : public WizardRun {
protected:
    void Start(const std::vector<std::string>& extra = {})
    {
        core = std::make_unique<WizardCore>(page, Started(extra));
        core->Start();
    }
    void Next() { core->OnNext(); }

    // Starts again from nothing, with the same server.
    void Restart(const std::vector<std::string>& extra = {})
    {
        SetEndProcessHandler([this](ExitCode code) { ended.push_back(code); });
        ended.clear();
        page = RecordingPage();
        Start(extra);
    }

    std::string Text(TextLine line) const { return page.Text(line); }
    bool Shown(TextLine line) const { return page.Texts.count(line) != 0 && !page.Texts.at(line).Empty(); }
    std::string LinksShown(LinkText text) const { return page.LinksShown(text); }
    std::optional<bool> ButtonShown(Button button) const
    {
        const auto it = page.ButtonsShown.find(button);
        return it == page.ButtonsShown.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    std::optional<bool> ButtonEnabled(Button button) const
    {
        const auto it = page.ButtonsEnabled.find(button);
        return it == page.ButtonsEnabled.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    bool Skipped(StepEntry entry) const { return page.StepsSkipped.count(entry) != 0; }
    // The entries marked done, counted from 1 at the top of the list.
    std::set<int> Marks() const
    {
        std::set<int> marks;
        for (StepEntry entry : page.StepsDone) marks.insert(static_cast<int>(entry) + 1);
        return marks;
    }
    // The entries marked failed, counted the same way.
    std::set<int> Failures() const
    {
        std::set<int> failures;
        for (StepEntry entry : page.StepsFailed) failures.insert(static_cast<int>(entry) + 1);
        return failures;
    }
    RunRecord& Record() { return core->Record(); }

    RecordingPage page;
    std::unique_ptr<WizardCore> core;
};

constexpr const char* NotConnected =
    "You are not connected to the Internet.\r\nPlease make an Internet connection and try again.";
constexpr const char* TryAgain = "To try again click Next, or Cancel to close the this Wizard.";

// Step 1 waits interactively; steps 2, 3 go on; step 4 "newer" waits.
TEST_F(StepCore, WelcomeWaitsThenNewerVersionWaitsForTheDownload)
{
    ServePad({});
    Start();
    EXPECT_TRUE(page.WindowShown);
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);
    EXPECT_EQ(page.WindowTitle, "Quilvern Update Wizard");
    EXPECT_EQ(Text(TextLine::Title), "Check the latest version of: Sample App");
    EXPECT_EQ(Text(TextLine::InstalledVersion), "1.0");
    EXPECT_EQ(page.Texts.at(TextLine::StepHeadline), "");
    const auto& welcome = page.LinkTexts.at(LinkText::Page);
    EXPECT_FALSE(welcome.Text.has_value());  // the text the window holds at start
    EXPECT_EQ(welcome.Placeholders, (std::map<int, std::string>{{0, "Sample App"}, {1, "Sample App"}}));
    EXPECT_EQ(page.PageArea, PageTextArea::Tall);
    EXPECT_EQ(page.PageTextShown, true);
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
    // The run's own folder inside the private folder.
    EXPECT_EQ(Record().RunFolder.rfind(root + "/tmp/quilvern-" + std::to_string(geteuid()) + "/run-", 0), 0u)
        << Record().RunFolder;

    Next();
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_EQ(page.PageTextShown, false);
    EXPECT_EQ(Text(TextLine::StepHeadline), "Comparing versions");
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(Text(TextLine::Message), "A new version of Sample App is available!");
    EXPECT_EQ(Text(TextLine::Hint), "To download the latest version, click Next.");
    // The information rows.
    const std::pair<TextLine, std::string> rows[] = {
        {TextLine::PadVersion, "2.0"},         {TextLine::FileName, "sample-2.0.zip"},
        {TextLine::FileSize, "120 KB"},        {TextLine::ChangeNotes, "Fixed the printing."},
        {TextLine::ReleaseDate, "2026-02-09"},  // the recording page's date format
    };
    for (const auto& [line, text] : rows) {
        EXPECT_EQ(Text(line), text);
        EXPECT_TRUE(Shown(line));
    }
    // The date itself is kept for a window made later, and only for its label.
    ASSERT_EQ(page.Dates.size(), 1u);
    EXPECT_EQ(page.Dates.at(TextLine::ReleaseDate), (CalendarDate{2026, 2, 9}));
    EXPECT_EQ(page.LinkTexts.at(LinkText::WebSite).Text, "<link>http://127.0.0.1:9/info.html</link>");
    EXPECT_FALSE(fs::exists(Record().RunFolder + "quilvern.xml"));
    EXPECT_TRUE(ended.empty());
}

// Step 5 "saved" goes on through 6 to 8, which waits on the finish page.
TEST_F(StepCore, SavedUpdateGoesOnToInstructionsAndTheFinishPage)
{
    ServePad({});
    Start();
    Next();
    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(page.Prompts, (std::vector<std::string>{"Select a folder to save sample-2.0.zip"}));
    EXPECT_EQ(ReadWholeFile(root + "/saved/sample-2.0.zip"), update);
    EXPECT_TRUE(fs::exists(Record().RunFolder + "sample-2.0.zip"));
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(Failures().empty());
    EXPECT_EQ(ButtonEnabled(Button::Next), true);
    EXPECT_EQ(page.ProgressShown, false);
    ASSERT_FALSE(page.ProgressReports.empty());
    const auto last = page.ProgressReports.back();
    EXPECT_EQ(last.Position, last.Maximum);

    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Text(TextLine::StepHeadline), "Update instructions");
    EXPECT_EQ(Text(TextLine::Message), "");
    const auto& rich = page.LinkTexts.at(LinkText::Page);
    EXPECT_EQ(page.PageArea, PageTextArea::AboveMessage);
    EXPECT_EQ(rich.Text, "<dynamic>");
    const std::string savedPath = root + "/saved/sample-2.0.zip";
    const std::string instructions =
        "<b>Download completed successfully</b><p>The update has been saved to:<br><link>" + savedPath +
        "</link>.<p>Before you continue installing, please make sure you close the Sample App program.<p>After "
        "Sample App has been closed you can run the downloaded file.";
    EXPECT_EQ(Record().PageText, instructions);
    EXPECT_EQ(page.LinksShown(LinkText::Page), instructions);
    EXPECT_EQ(page.PageTextShown, true);
    EXPECT_EQ(page.ButtonCaption(Button::Next), "Fi&nish");
    EXPECT_EQ(ButtonShown(Button::Cancel), false);
    EXPECT_EQ(ButtonShown(Button::WebSite), true);
    EXPECT_EQ(Text(TextLine::Hint), "For more information, please visit the Sample App website.");
    EXPECT_FALSE(page.WindowClosed);

    core->OnLinkClicked(LinkText::Page, savedPath);
    EXPECT_EQ(page.Opened, (std::vector<std::string>{savedPath}));
    Next();  // Finish
    EXPECT_TRUE(page.WindowClosed);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(Record().ExitCode, ExitCode::Done);
}

// Addresses with a raw space are sent as a browser would send them; the file
// keeps its name as the PAD file writes it.
TEST_F(StepCore, AddressesWithSpacesAreFetched)
{
    PadContent pad;
    pad.DownloadPath = "/files/my update.zip";
    server.Put("/files/my update.zip", update);
    server.Put("/my pad.xml", PadText(pad, server.Url(pad.DownloadPath)));
    core = std::make_unique<WizardCore>(
        page, StartInfo{root + "/app/quilvern", {"-a:Sample App", "-v:1.0", "-p:" + server.Url("/my pad.xml")}});
    core->Start();
    Next();
    EXPECT_EQ(server.Hits("/my pad.xml"), 1);
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(server.Hits("/files/my update.zip"), 1);
    EXPECT_EQ(ReadWholeFile(root + "/saved/my update.zip"), update);
    EXPECT_EQ(Record().NextStep, Step::Closing);
}

// Step 4 "same" waits; step 7 goes on to 8.
TEST_F(StepCore, UpToDateWaitsThenThankYouAndFinish)
{
    PadContent pad;
    pad.SupportEmail = "help@sample.example";
    ServePad(pad);
    installed = "2.0";
    Start();
    Next();
    EXPECT_EQ(Record().NextStep, Step::UpToDate);
    EXPECT_EQ(Text(TextLine::Message), "Sample App is up-to-date.");
    EXPECT_EQ(Text(TextLine::Hint), "To continue, click Next.");  // again, after the checks emptied it
    EXPECT_TRUE(Skipped(StepEntry::DownloadUpdate));
    EXPECT_TRUE(Skipped(StepEntry::ViewInstructions));
    EXPECT_FALSE(Skipped(StepEntry::CompareVersions));
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3}));

    Next();
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Text(TextLine::StepHeadline), "Sample App is up-to-date");
    EXPECT_EQ(Text(TextLine::Message), "");
    EXPECT_EQ(page.LinksShown(LinkText::Page),
              "<b>Thank you for using Quilvern.</b><p>The installed version of Sample App on your computer is "
              "currently up-to-date. Please remember to check for new updates frequently.<p>If you have any "
              "problems or if you have any comments or suggestions regarding Sample App, please do contact the "
              "author.<p>Support address: <link>mailto:help@sample.example</link><br>");
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 0);
}

// Step 4 "incomplete" goes on to the finish page at once, so that its hint
// names the Finish button shown; step 8 without web addresses disables Cancel.
TEST_F(StepCore, IncompletePadShowsTheFinishPageWithCancelDisabled)
{
    PadContent pad;
    pad.DownloadPath.clear();
    pad.InfoUrl.clear();
    ServePad(pad);
    Start();
    Next();
    EXPECT_EQ(Text(TextLine::Message),
              "The PAD file with update information lacks essential information. Please contact the author.");
    EXPECT_EQ(Text(TextLine::Hint), "To close the this Wizard, click Finish.");
    EXPECT_EQ(Marks(), (std::set<int>{1, 2}));
    EXPECT_EQ(Failures(), (std::set<int>{3}));
    EXPECT_EQ(page.LinkTexts.at(LinkText::WebSite).Text, "<link></link>");
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(page.ButtonCaption(Button::Next), "Fi&nish");
    EXPECT_EQ(ButtonEnabled(Button::Cancel), false);
    EXPECT_EQ(ButtonShown(Button::Cancel), std::nullopt);
    EXPECT_EQ(ButtonShown(Button::WebSite), std::nullopt);
}

// Step 2 "not connected" waits and stays at 2 (silent: NoInternet).
TEST_F(StepCore, NoConnectionWaitsOnTheMessageOrEndsWithMinusTwo)
{
    Start();
    Next();
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);
    EXPECT_EQ(Text(TextLine::Message), NotConnected);
    EXPECT_EQ(Text(TextLine::Hint), "To close this Wizard, click Cancel.");
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(Failures(), (std::set<int>{1}));
    EXPECT_TRUE(ended.empty());
    Next();  // tries again
    EXPECT_EQ(server.Hits("/pad.xml"), 2);
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);

    Restart({"-s"});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::NoInternet}));
    EXPECT_FALSE(page.WindowShown);
}

// Step 3 "no PAD file" goes on to 8 (silent: PadNotAvailable).
TEST_F(StepCore, MissingPadWithAnsweringProbeGoesOnToTheFinishPage)
{
    ProbeAnswers probe;
    ASSERT_TRUE(probe.Listening());
    Start();
    Next();
    EXPECT_EQ(probe.Hits(), 1);
    EXPECT_EQ(Marks(), (std::set<int>{1}));
    EXPECT_EQ(Failures(), (std::set<int>{2}));
    EXPECT_EQ(Text(TextLine::Message), "The PAD file with update information is not available.");
    for (StepEntry entry : {StepEntry::CompareVersions, StepEntry::DownloadUpdate, StepEntry::ViewInstructions})
        EXPECT_TRUE(Skipped(entry));
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(page.ButtonCaption(Button::Next), "Fi&nish");

    Restart({"-s"});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::PadNotAvailable}));
    EXPECT_EQ(Record().NextStep, Step::FinishPageShown);  // ended before the finish mark
    EXPECT_FALSE(page.WindowShown);
}

// The PAD file the wizard reads is at most 16 MiB: a longer answer is no PAD
// file (silent: PadNotAvailable with a probe answering), however well it starts.
TEST_F(StepCore, APadAnswerBeyondSixteenMebibytesIsNotAvailable)
{
    ProbeAnswers probe;
    ASSERT_TRUE(probe.Listening());
    PadContent pad;
    pad.Version = installed;  // up to date when read
    const std::string text = PadText(pad, server.Url(pad.DownloadPath));
    for (const auto& [size, outcome] : {std::pair{std::size_t{16} << 20, ExitCode::Done},
                                        std::pair{(std::size_t{16} << 20) + 1, ExitCode::PadNotAvailable}}) {
        SCOPED_TRACE(size);
        server.Put("/pad.xml", text + std::string(size - text.size(), ' '));
        Restart({"-s"});
        EXPECT_EQ(ended, (std::vector<ExitCode>{outcome}));
    }
}

// Nobody can cancel the PAD fetch: a server that takes the request and
// never answers ends it at the bound (shortened here), not at the transfer's
// low-speed limit a minute later.
TEST_F(StepCore, APadServerThatNeverAnswersEndsAtTheBound)
{
    LoopbackServer stalling;
    stalling.Http().Get("/pad.xml", [&stalling](const httplib::Request&, httplib::Response& response) {
        if (stalling.PauseUnlessStopping(std::chrono::seconds(90))) response.set_content("<XML_DIZ_INFO/>", "text/xml");
    });
    ASSERT_TRUE(stalling.Start());
    core = std::make_unique<WizardCore>(
        page, StartInfo{root + "/app/quilvern", {"-a:Sample App", "-v:1.0", "-p:" + stalling.Url("/pad.xml"), "-s"}});
    core->SetTransferBounds(TransferBounds{2});
    const auto started = std::chrono::steady_clock::now();
    core->Start();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::NoInternet}));
}

TEST_F(StepCore, SilentOutcomesOfTheCheck)
{
    struct Row {
        const char* name;
        PadContent pad;
        std::string installed;
        std::vector<ExitCode> ended;
        bool windowShown;
        Step step;
    };
    PadContent noVersion;
    noVersion.Version.clear();
    PadContent noDownload;
    noDownload.DownloadPath.clear();
    // clang-format off
    const Row rows[] = {
        {"up to date", {}, "2.0", {ExitCode::Done}, false, Step::UpToDate},
        {"newer", {}, "1.0", {}, true, Step::DownloadUpdate},
        {"no version", noVersion, "1.0", {ExitCode::PadIncomplete}, false, Step::FinishPage},
        {"no download address", noDownload, "1.0", {ExitCode::PadIncomplete}, false, Step::FinishPage},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ServePad(row.pad);
        installed = row.installed;
        Restart({"-s"});
        EXPECT_EQ(ended, row.ended);
        EXPECT_EQ(page.WindowShown, row.windowShown);
        EXPECT_EQ(Record().NextStep, row.step);
    }
}

TEST_F(StepCore, SilentNewerShowsTheWindowWithTheInformationOfTheCheck)
{
    ServePad({});
    std::optional<Step> shownAtStep;
    page.OnShowWindow = [&] { shownAtStep = Record().NextStep; };
    Start({"-s"});
    EXPECT_EQ(shownAtStep, Step::DownloadUpdate);  // not at step 0: the window stays hidden until the update is found
    EXPECT_EQ(Marks(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(Text(TextLine::PadVersion), "2.0");
    EXPECT_EQ(Text(TextLine::Message), "A new version of Sample App is available!");
    EXPECT_EQ(Text(TextLine::Hint), "To download the latest version, click Next.");
    EXPECT_TRUE(ended.empty());

    // From then on as interactive, except that step 8 goes on to the end of
    // the loop, which leaves the finish page open.
    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_TRUE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_FALSE(page.WindowClosed);
    EXPECT_TRUE(ended.empty());
}

// A silent check of a PAD file whose bulk is in the change notes: the rows
// the page keeps for a window shown later are parts of the one PAD text,
// which they keep alive, and the record's values stay whole.
TEST_F(StepCore, RowsShareThePadTextInsteadOfCopyingIt)
{
    PadContent pad;
    pad.ChangeInfo = std::string(15 * 1024 * 1024, 'n') + " end of notes";
    ServePad(pad);
    Start({"-s"});
    ASSERT_EQ(Record().NextStep, Step::DownloadUpdate);
    const std::string_view text = Record().PadText.View();
    const std::less<const char*> before;
    auto inText = [&](std::string_view part) {
        return !part.empty() && !before(part.data(), text.data()) &&
               !before(text.data() + text.size(), part.data() + part.size());
    };
    // The file name row is decoded from the address: a short text of its own.
    for (TextLine line : {TextLine::ChangeNotes, TextLine::PadVersion})
        EXPECT_TRUE(inText(page.Texts.at(line).View())) << static_cast<int>(line);
    EXPECT_EQ(page.Texts.at(TextLine::ChangeNotes), pad.ChangeInfo);
    EXPECT_EQ(Record().DownloadUrl, server.Url(pad.DownloadPath));
    EXPECT_EQ(Record().UpdateFileName, "sample-2.0.zip");

    // The page's rows outlive the record's hold on the text.
    Record().PadText = SharedText();
    EXPECT_EQ(page.Texts.at(TextLine::ChangeNotes).Size(), pad.ChangeInfo.size());
    EXPECT_EQ(Text(TextLine::FileName), "sample-2.0.zip");
}

TEST_F(StepCore, IncompleteSettingsEndAtOnceShowingNothing)
{
    core = std::make_unique<WizardCore>(page, StartInfo{root + "/app/quilvern", {"-a:Sample App", "-v:1.0"}});
    core->Start();
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::Done}));
    EXPECT_FALSE(page.WindowShown);
    EXPECT_EQ(page.MessagesProcessed, 0);
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

// Step 5 "no folder chosen, or copy failed" waits at 5 (silent: the step
// repeats at once), and no messages are processed after the step.
TEST_F(StepCore, SavingErrorsWaitAndRetryDownloadsAgain)
{
    ServePad({});
    Start();
    Next();
    int processedWithRetryHint = 0;
    page.OnProcessMessages = [&] { processedWithRetryHint += Text(TextLine::Hint) == TryAgain; };
    Next();  // the dialog is cancelled
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Text(TextLine::Message), "There was an error saving the update file.");
    EXPECT_EQ(Text(TextLine::Hint), TryAgain);
    EXPECT_EQ(processedWithRetryHint, 1);  // the hint's own, none after the step
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 1);

    page.FolderAnswers = {root + "/no-such-folder"};
    Next();
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 2);
    EXPECT_EQ(Text(TextLine::Message), "There was an error saving the update file to the specified location.");
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Marks().count(4), 0u);
    EXPECT_EQ(Failures(), (std::set<int>{4}));

    page.FolderAnswers = {root + "/saved"};
    Next();
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 3);
    EXPECT_EQ(Record().NextStep, Step::Closing);
    // Tried again and done: no longer failed.
    EXPECT_EQ(Marks().count(4), 1u);
    EXPECT_TRUE(Failures().empty());
    EXPECT_EQ(page.Prompts.size(), 3u);
}

TEST_F(StepCore, SilentSavingErrorRepeatsTheStepAtOnce)
{
    ServePad({});
    Start({"-s"});
    page.FolderAnswers = {"", root + "/no-such-folder", root + "/saved"};
    Next();
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 3);
    EXPECT_EQ(page.Prompts.size(), 3u);
    EXPECT_TRUE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(Record().NextStep, Step::Closing);
}

// Step 5 "download failed" goes on to 8.
TEST_F(StepCore, FailedOrRefusedDownloadGoesOnToTheFinishPage)
{
    struct Row {
        const char* name;
        std::string downloadPath;
        int hits;
    };
    // clang-format off
    const Row rows[] = {
        {"missing on the server", "/files/missing.zip", 1},
        {"no file name after the last slash", "/files/", 0},
        // From a home folder without ~/Desktop, Next, Next, Enter would
        // have replaced the user's own.
        {"a hidden name", "/files/.bashrc", 0},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PadContent pad;
        pad.DownloadPath = row.downloadPath;
        ServePad(pad);
        Restart();
        Next();
        Next();
        EXPECT_TRUE(page.Prompts.empty());
        EXPECT_EQ(server.Hits(row.downloadPath), row.hits);
        EXPECT_EQ(Text(TextLine::Message),
                  "There was an error downloading the update file.\r\nPlease try again later of visit the website.");
        EXPECT_EQ(Record().NextStep, Step::Closing);
        EXPECT_EQ(Failures(), (std::set<int>{4}));
        EXPECT_EQ(page.ProgressShown, false);
        EXPECT_EQ(ButtonEnabled(Button::Next), true);
    }
}

TEST_F(StepCore, CancelDuringTheDownloadCutsItShort)
{
    ServePad({});
    Start();
    Next();
    server.Put("/files/sample-2.0.zip", std::string(8 * 1024 * 1024, 'x'));
    // The Cancel click arrives while the download reports progress.
    page.OnProcessMessages = [&] {
        if (!page.ProgressReports.empty() && !Record().Cancelled) core->OnCancel();
    };
    Next();
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_TRUE(page.WindowClosed);
    EXPECT_TRUE(page.Prompts.empty());
    EXPECT_FALSE(fs::exists(Record().RunFolder + "sample-2.0.zip"));
    EXPECT_NE(Text(TextLine::Message).find("There was an error downloading the update file."), std::string::npos);
    EXPECT_EQ(Record().NextStep, Step::Closing);  // the running steps go on to the end of the loop
}

// The progress handler is called for every piece that arrives; the bar
// hears of it a few times a second, the line under it twice, with the
// amounts, the speed and the time left; the line goes with the bar.
TEST_F(StepCore, ProgressReachesThePageAFewTimesASecondWithAmountsAndSpeed)
{
    using Clock = std::chrono::steady_clock;
    ServePad({});
    Start();
    // The handler as a download calls it, 750 times 2 ms apart (at least
    // 1.5 s; more on a loaded machine, which the bounds below scale with).
    std::vector<std::string> details;
    auto note = [&] {
        const std::string detail = Text(TextLine::ProgressDetail);
        if (details.empty() || details.back() != detail) details.push_back(detail);
    };
    std::uint64_t received = 0;
    const int calls = 750;
    const auto started = Clock::now();
    for (int call = 0; call < calls; ++call) {
        received += 6000;
        EXPECT_FALSE(core->ShowProgressAndAskCancel(received, 45'600'000));
        note();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    core->ShowProgressAndAskCancel(45'600'000, 45'600'000);  // the end always reaches the page
    note();
    const auto bars = static_cast<long>(page.ProgressReports.size());
    EXPECT_GE(bars, 3);
    EXPECT_LE(bars, took / 250 + 2) << calls << " calls in " << took << " ms";
    EXPECT_EQ(page.ProgressReports.back().Position, page.ProgressReports.back().Maximum);
    EXPECT_GE(details.size(), 3u);
    EXPECT_LE(static_cast<long>(details.size()), took / 500 + 2);
    EXPECT_TRUE(details.front().ends_with(" of 45.6 MB")) << details.front() << ": no rate from the first piece";
    const std::string& running = details[details.size() - 2];
    EXPECT_NE(running.find(" of 45.6 MB, "), std::string::npos) << running;
    EXPECT_NE(running.find(" MB/s, about "), std::string::npos) << running;
    EXPECT_TRUE(details.back().starts_with("45.6 MB of 45.6 MB, ")) << details.back();

    // A real download shows the line while it runs and clears it after.
    details.clear();
    page.OnProcessMessages = [&] {
        if (page.ProgressShown.value_or(false) && !Text(TextLine::ProgressDetail).empty()) note();
    };
    page.FolderAnswers = {root + "/saved"};
    Next();
    Next();
    ASSERT_FALSE(details.empty());
    EXPECT_NE(details.back().find(" of 300 kB"), std::string::npos) << details.back();
    EXPECT_EQ(Text(TextLine::ProgressDetail), "");
    EXPECT_EQ(ReadWholeFile(root + "/saved/sample-2.0.zip"), update);
}

// A page someone sees gets its messages processed while the PAD file and
// the probes are fetched, also while a server takes its time, and a Cancel
// there ends the fetch at once; the probes then make no connection.
TEST_F(StepCore, CancelDuringThePadFetchEndsItAtOnce)
{
    using Clock = std::chrono::steady_clock;
    SilentServer silent;
    // Listening where the probes are: a connection to either stays waiting.
    const SilentServer probe1(PortOf(build::ProbeUrl1));
    const SilentServer probe2(PortOf(build::ProbeUrl2));
    ASSERT_TRUE(silent.Listening());
    ASSERT_TRUE(probe1.Listening() && probe2.Listening());
    page.Cancellable = true;
    Start({"-p:" + silent.Url("/pad.xml")});
    std::vector<Clock::time_point> processed;
    page.OnProcessMessages = [&] {
        processed.push_back(Clock::now());
        if (!Record().Cancelled && processed.front() + 600ms < processed.back()) core->OnCancel();
    };
    const auto started = Clock::now();
    Next();
    // Without the cancel the fetch would wait for the bound, two minutes;
    // the margins are for a loaded machine.
    const auto took = Clock::now() - started;
    EXPECT_LT(took, 15s);
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_TRUE(page.WindowClosed);
    EXPECT_FALSE(probe1.Reached() || probe2.Reached()) << "a probe was asked after the cancel";
    EXPECT_EQ(Text(TextLine::Message), NotConnected);
    EXPECT_EQ(Record().ExitCode, ExitCode::Done);
    EXPECT_EQ(page.TransferRunning, (std::vector<bool>{true, false}));
    ASSERT_GE(processed.size(), 10u);
    for (std::size_t i = 1; i < processed.size(); ++i)
        EXPECT_LT(processed[i] - processed[i - 1], 500ms) << "between reports " << i - 1 << " and " << i;
}

// The transfer runs on a thread of its own: the page is called on its own
// thread only, and a Cancel ends a stalled fetch within a wait and a report.
TEST_F(StepCore, ATransferCallsThePageOnItsOwnThreadOnly)
{
    using Clock = std::chrono::steady_clock;
    SilentServer silent;
    ProbeAnswers probes;
    ASSERT_TRUE(silent.Listening());
    ASSERT_TRUE(probes.Listening());
    page.Cancellable = true;
    Start({"-p:" + silent.Url("/pad.xml")});
    const std::thread::id pageThread = std::this_thread::get_id();
    std::size_t elsewhere = 0;
    std::optional<Clock::time_point> cancelled;
    page.OnProcessMessages = [&] {
        if (std::this_thread::get_id() != pageThread) ++elsewhere;
        if (!cancelled && page.MessagesProcessed > 20) {
            cancelled = Clock::now();
            core->OnCancel();
        }
    };
    Next();
    const auto ended = Clock::now();
    EXPECT_EQ(elsewhere, 0u);
    ASSERT_TRUE(cancelled);
    EXPECT_LT(ended - *cancelled, 5s);  // else the bound, two minutes
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_EQ(probes.Hits(), 0);
}

// A Cancel taken while the page shows the download complete, as the
// transfer's thread ends, still cancels it: no folder is asked for.
TEST_F(StepCore, ACancelAsTheDownloadEndsStillCancelsIt)
{
    ServePad({});
    page.Cancellable = true;
    Start();
    Next();
    page.FolderAnswers = {root + "/saved"};
    page.OnProcessMessages = [&] {
        const bool complete = !page.ProgressReports.empty() && page.ProgressReports.back().Maximum > 0 &&
                              page.ProgressReports.back().Position == page.ProgressReports.back().Maximum;
        if (complete && !Record().Cancelled) core->OnCancel();
    };
    Next();
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_TRUE(page.Prompts.empty());
    EXPECT_FALSE(fs::exists(root + "/saved/sample-2.0.zip"));
}

TEST_F(StepCore, NextDeliveredWhileStepsRunIsIgnored)
{
    ServePad({});
    Start();
    bool clicked = false;
    page.OnProcessMessages = [&] {
        if (!clicked && Record().NextStep == Step::VerifyConnection) {
            clicked = true;
            Next();
        }
    };
    Next();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 0);
}

// After the box the run goes on as for a PAD file lacking essential
// information, to the finish page; a silent run sets no status of its own
// for it (without a display the box's own status ends it, see the process
// tests).
TEST_F(StepCore, AnUnreadableFieldShowsTheErrorBoxThenTheFinishPage)
{
    PadContent pad;
    pad.Day = "9th";
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        ServePad(pad);
        Restart(silent ? std::vector<std::string>{"-s"} : std::vector<std::string>{});
        if (!silent) Next();
        EXPECT_TRUE(page.WindowShown);
        EXPECT_EQ(page.ErrorBoxes, (std::vector<std::string>{"'9th' is not a valid integer value."}));
        EXPECT_EQ(Text(TextLine::Message),
                  "The PAD file with update information lacks essential information. Please contact the author.");
        EXPECT_EQ(Failures(), (std::set<int>{3}));
        EXPECT_EQ(page.ButtonCaption(Button::Next), "Fi&nish");
        EXPECT_EQ(Record().NextStep, Step::Closing);
        EXPECT_TRUE(ended.empty());
        Next();
        EXPECT_EQ(page.ErrorBoxes.size(), 1u);
        EXPECT_TRUE(ended.empty());
    }
}

// "Do not remind me of this version", checked when the user cancels the
// offer: silent checks of that version end as up to date, a newer version
// or an asking user sees it again, and the entry belongs to its PAD address.
TEST_F(StepCore, ASkippedVersionKeepsSilentChecksQuietUntilANewerOne)
{
    ServePad({});
    server.Put("/other-pad.xml", PadText({}, server.Url("/files/sample-2.0.zip")));
    const std::string address = server.Url("/pad.xml");
    Start();
    Next();
    ASSERT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_TRUE(page.ChoicesShown[Choice::SkipVersion]);
    EXPECT_FALSE(page.IsChecked(Choice::SkipVersion));
    page.ChoicesChecked[Choice::SkipVersion] = true;
    core->OnCancel();
    const SkippedVersion kept = ReadSkippedVersion(address);
    EXPECT_TRUE(kept.Found) << kept.Why;
    EXPECT_EQ(kept.Version, "2.0");
    EXPECT_TRUE(fs::exists(root + "/state/quilvern/" + UserEntryName("skipped-version", address)));

    Restart({"-s"});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::Done}));
    EXPECT_FALSE(page.WindowShown);
    EXPECT_FALSE(page.ChoicesShown.count(Choice::SkipVersion));

    // Another program's PAD file offering the same version is shown.
    Restart({"-s", "-p:" + server.Url("/other-pad.xml")});
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(page.WindowShown);

    // Asked in person, the wizard offers it, the box checked.
    Restart();
    Next();
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_TRUE(page.ChoicesShown[Choice::SkipVersion]);
    EXPECT_TRUE(page.IsChecked(Choice::SkipVersion));
    // Next takes the offer: the box goes with it.
    Next();
    EXPECT_FALSE(page.ChoicesShown[Choice::SkipVersion]);

    PadContent newer;
    newer.Version = "2.1";
    ServePad(newer);
    Restart({"-s"});
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(page.WindowShown);
    EXPECT_TRUE(page.ChoicesShown[Choice::SkipVersion]);
    EXPECT_FALSE(page.IsChecked(Choice::SkipVersion));
}

TEST_F(StepCore, AClearedBoxOrADamagedEntryOffersTheVersionAgain)
{
    ServePad({});
    const std::string address = server.Url("/pad.xml");
    ASSERT_EQ(RememberSkippedVersion(address, "2.0"), "");
    Start();
    Next();
    ASSERT_TRUE(page.IsChecked(Choice::SkipVersion));
    page.ChoicesChecked[Choice::SkipVersion] = false;
    core->OnWindowClosing();  // the window manager's close
    EXPECT_FALSE(ReadSkippedVersion(address).Found);
    Restart({"-s"});
    EXPECT_TRUE(page.WindowShown);

    // Checked and closed: kept, once, however often the window hears of it.
    page.ChoicesChecked[Choice::SkipVersion] = true;
    core->OnWindowClosing();
    EXPECT_EQ(ReadSkippedVersion(address).Version, "2.0");
    page.ChoicesChecked[Choice::SkipVersion] = false;
    core->OnCancel();
    EXPECT_EQ(ReadSkippedVersion(address).Version, "2.0");

    const std::string entry = root + "/state/quilvern/" + UserEntryName("skipped-version", address);
    for (const std::string& damaged : {"2.0"s, "\xff\xfe\0garbage"s, std::string(100000, '2')}) {
        WriteWholeFile(entry, damaged);
        fs::permissions(entry, fs::perms::owner_read | fs::perms::owner_write);
        Restart({"-s"});
        EXPECT_TRUE(ended.empty()) << damaged.size() << " bytes";
        EXPECT_TRUE(page.WindowShown) << damaged.size() << " bytes";
    }
}

// what() ends at a NUL byte: a release day of "1\0" "2" gave the box "'1.".
// The message reaches the page whole; the window and standard error show
// the NUL escaped.
TEST_F(StepCore, AnErrorQuotingANulByteKeepsTheWholeText)
{
    PadContent pad;
    pad.Day = "1\0"
              "2"s;
    ServePad(pad);
    Start({"-s"});
    EXPECT_EQ(page.ErrorBoxes, (std::vector<std::string>{"'1\0"
                                                         "2' is not a valid integer value."s}));
}

TEST_F(StepCore, WebSiteButtonAndLinksOpenOnlyWhatTheyMay)
{
    struct Row {
        const char* name;
        std::string infoUrl;
        std::vector<std::string> opened;  // by the web site link, then the button
    };
    // clang-format off
    const Row rows[] = {
        {"web page", "http://127.0.0.1:9/info.html", {"http://127.0.0.1:9/info.html", "http://127.0.0.1:9/info.html"}},
        {"no scheme", "www.sample.example/info", {"http://www.sample.example/info", "http://www.sample.example/info"}},
        {"local file", "file:///etc/passwd", {}},
        {"program", "/usr/bin/xterm", {}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PadContent pad;
        pad.InfoUrl = row.infoUrl;
        ServePad(pad);
        installed = "2.0";
        Restart();
        Next();
        core->OnLinkClicked(LinkText::WebSite, Record().InfoUrl);
        Next();
        core->OnWebSite();
        EXPECT_EQ(page.Opened, row.opened);
        EXPECT_TRUE(page.WindowClosed);
    }
    // The texts of the other label open whatever they name: the settings'
    // remarks and the saved file are the user's own.
    core->OnLinkClicked(LinkText::Page, "installer");
    core->OnLinkClicked(LinkText::Page, "");
    EXPECT_EQ(page.Opened, (std::vector<std::string>{"installer"}));
}

TEST_F(StepCore, DownloadFileReplacesTheDestinationAndLeavesNothingOnFailure)
{
    ServePad({});
    Start();
    const std::string destination = scratch.File("copy.bin");
    WriteWholeFile(destination, "old");
    const int processed = page.MessagesProcessed;
    EXPECT_FALSE(core->DownloadFromPadAddress(server.Url("/missing"), destination, false));
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_GT(page.MessagesProcessed, processed);  // before the download
    EXPECT_TRUE(core->DownloadFromPadAddress(server.Url("/files/sample-2.0.zip"), destination, false));
    EXPECT_EQ(ReadWholeFile(destination), update);
    EXPECT_TRUE(page.ProgressReports.empty());  // without progress, no reports

    // No destination: the default file in the temporary folder.
    EXPECT_TRUE(core->DownloadFromPadAddress(server.Url("/files/sample-2.0.zip"), "", true));
    EXPECT_EQ(ReadWholeFile(Record().RunFolder + "quilvern.tmp"), update);
    EXPECT_FALSE(page.ProgressReports.empty());

    // Cancelled before it starts: the first report stops it.
    Record().Cancelled = true;
    page.ProgressReports.clear();
    EXPECT_FALSE(core->DownloadFromPadAddress(server.Url("/files/sample-2.0.zip"), destination, true));
    EXPECT_EQ(page.ProgressReports.size(), 1u);
    EXPECT_FALSE(fs::exists(destination));
}

}  // namespace
