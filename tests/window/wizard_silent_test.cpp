/*
 * Runs the update wizard with and without -s and checks whether the window appears, which step
 * comes next and which exit codes gather in ended. A test first sets the scene (PAD content,
 * installed version, probe answers), then starts the run, since the checks begin inside Start. The
 * last two tests instead build the window over a WizardCore and a RecordingPage: one when a
 * running core asks for it, the other from a recorder filled by hand. The form belongs to the
 * fixture, so tests reset it before a second run or before the locals it was built from disappear.
 */
#include "wizard_fixture.h"

#include "steps/recording_page.h"

#include <QCheckBox>

using namespace quilvern;

namespace {

TEST_F(WizardTest, SilentNewerShowsTheWindowAndWaitsForNext)
{
    // The default PadContent announces version 2.0, which is newer than the installed one, so the
    // silent run has something to show.
    ServePad({});
    Start({"-s"});
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(form->isVisible());
    // It appears over what the user is doing without taking the keyboard:
    // keys typed into another program never press Next.
    EXPECT_TRUE(form->testAttribute(Qt::WA_ShowWithoutActivating));
    // The run has stopped before the download: that step is next but waits for a click.
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "A new version of Sample App is available!");
}

TEST_F(WizardTest, AnInteractiveRunIsShownAndActivatedAsUsual)
{
    ServePad({});
    Start();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(WizardTest, SilentUpToDateEndsWithZeroAndShowsNothing)
{
    ServePad({});
    // Equal to the version in the default PAD, so the comparison finds nothing newer. It has to be
    // set before Start.
    installed = "2.0";
    Start({"-s"});
    // Comparing the whole vector also proves that the run ended exactly once; a second code would
    // fail here.
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::Done}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, SilentIncompletePadEndsWithMinusFour)
{
    PadContent pad;
    // Element leaves out an empty value, so the served PAD has no Program_Version element at all
    // rather than an empty one.
    pad.Version.clear();
    ServePad(pad);
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::PadIncomplete}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, NoConnectionWaitsOrEndsWithMinusTwoWhenSilent)
{
    // No PAD file on the server, and nobody serves the probes.
    Start();
    ClickNext();
    // The step stays the next one instead of moving on, so the user can connect and press Next
    // again.
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)),
              "You are not connected to the Internet.\nPlease make an Internet connection and try again.");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "To close this Wizard, click Cancel.");
    EXPECT_FALSE(Done(StepEntry::VerifyConnection));
    EXPECT_TRUE(ended.empty());
    // The server was reached and had no such file; the count shows that the request was not
    // repeated.
    EXPECT_EQ(server.Hits("/pad.xml"), 1);

    // The first window goes before the second run. The vector ended needs no clearing here,
    // because it was just checked to be empty.
    form.reset();
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::NoInternet}));
}

TEST_F(WizardTest, MissingPadWithAnsweringProbeGoesToTheFinishPage)
{
    // Lives to the end of the test, so it answers the silent run below as well. With a probe
    // answered, the missing PAD is no longer taken for a missing connection.
    ProbeAnswers probe;
    ASSERT_TRUE(probe.Listening());
    Start();
    ClickNext();
    // Counted before the second run, which may probe again.
    EXPECT_EQ(probe.Hits(), 1);
    EXPECT_TRUE(Done(StepEntry::VerifyConnection));
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "The PAD file with update information is not available.");
    // The steps that depend on PAD data are greyed out, as the run goes straight to closing.
    EXPECT_FALSE(form->StepEntryLabel(StepEntry::CompareVersions)->isEnabled());
    EXPECT_FALSE(form->StepEntryLabel(StepEntry::DownloadUpdate)->isEnabled());
    EXPECT_FALSE(form->StepEntryLabel(StepEntry::ViewInstructions)->isEnabled());
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");

    form.reset();
    // Leaves only the silent run's code for the exact comparison below.
    ended.clear();
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::PadNotAvailable}));
}

TEST_F(WizardTest, IncompleteSettingsEndAtOnceWithZero)
{
    // Built directly, with no more than a name and a version as arguments. The end is already
    // recorded when the constructor returns, without -s and without a window.
    form = std::make_unique<WizardWindow>(StartInfo{root + "/app/quilvern", {"-a:Sample App", "-v:1.0"}});
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::Done}));
    EXPECT_FALSE(form->isVisible());
    // No request was made, so the settings were judged before any network use.
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

}  // namespace

namespace {

// The silent check runs before any window exists; the window made when the
// update is found shows what the steps left, and the steps go on there.
TEST_F(WizardTest, WindowMadeFromASilentCheckShowsItsStateAndGoesOn)
{
    ServePad({});
    // As the wizard runs it: the recorder writes dates its own way, and the
    // window writes them in the user's format.
    RecordingPage recorder;
    WizardCore core(recorder, Started({"-s"}));
    // Must be set before core.Start, which calls it in the middle of the run. The window first
    // takes over what the recorder holds, then SetPage sends the core's later output to the window
    // instead of the recorder.
    recorder.OnShowWindow = [&] {
        form = std::make_unique<WizardWindow>(core, recorder);
        core.SetPage(*form);
    };
    core.Start();
    // An assertion that stops the test, since everything below dereferences form.
    ASSERT_TRUE(form);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(form->windowTitle().toStdString(), "Quilvern Update Wizard");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Title)), "Check the latest version of: Sample App");
    EXPECT_EQ(Text(form->ValueLine(TextLine::InstalledVersion)), "1.0");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Comparing versions");
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "A new version of Sample App is available!");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "To download the latest version, click Next.");
    for (QLabel* value : {form->ValueLine(TextLine::PadVersion), form->ValueLine(TextLine::ReleaseDate),
                          form->ValueLine(TextLine::FileName), form->ValueLine(TextLine::FileSize),
                          form->ValueLine(TextLine::ChangeNotes)})
        EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(Text(form->ValueLine(TextLine::PadVersion)), "2.0");
    EXPECT_EQ(Text(form->ValueLine(TextLine::FileName)), "sample-2.0.zip");
    EXPECT_EQ(Text(form->ValueLine(TextLine::FileSize)), "120 KB");
    EXPECT_EQ(Text(form->ValueLine(TextLine::ChangeNotes)), "Fixed the printing.");
    // Compared through ShortDateText because the format depends on the user's settings; the PAD's
    // 2026, 02 and 09 give the date.
    EXPECT_EQ(Text(form->ValueLine(TextLine::ReleaseDate)), ShortDateText({2026, 2, 9}));
    EXPECT_EQ(form->Links(LinkText::WebSite)->Markup(), "<link>http://127.0.0.1:9/info.html</link>");
    // The page text is hidden at this step but still carried over, as the check of its wording
    // below shows.
    EXPECT_FALSE(form->Links(LinkText::Page)->isVisible());
    EXPECT_TRUE(Done(StepEntry::VerifyConnection));
    EXPECT_TRUE(Done(StepEntry::GetPadInformation));
    EXPECT_TRUE(Done(StepEntry::CompareVersions));
    EXPECT_FALSE(Done(StepEntry::DownloadUpdate));
    EXPECT_TRUE(form->ChoiceBox(Choice::SkipVersion)->isVisible());
    EXPECT_FALSE(form->ChoiceBox(Choice::SkipVersion)->isChecked());
    // The welcome text kept the name in its place holders.
    EXPECT_NE(
        Flatten(form->Links(LinkText::Page)->ShownText()).find("help you update Sample App to the latest release."),
        std::string::npos);

    // The folder has to be in place before the click that downloads. The file is expected there
    // under the last part of its download path.
    folderChoices = {root + "/saved"};
    ClickNext();
    EXPECT_TRUE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(Done(StepEntry::ViewInstructions));
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    EXPECT_EQ(Record().NextStep, Step::Closing);
    // The button now reads Finish, and this click closes the window.
    ClickNext();
    EXPECT_FALSE(form->isVisible());
    form.reset();  // before the core it was made with
}

TEST_F(WizardTest, WindowMadeFromARecordedErrorShowsItsErrorBox)
{
    RecordingPage recorder;
    recorder.WindowTitle = "Quilvern Update Wizard";
    recorder.Texts[TextLine::Message] = "message";
    recorder.Texts[TextLine::PadVersion] = "2.0";
    // A skipped step must come out as a disabled label.
    recorder.StepsSkipped = {StepEntry::DownloadUpdate};
    // The tag is dropped and the place holder takes entry 0, so "<b>x</b><dynamic>" with "y" is
    // shown as "xy".
    recorder.LinkTexts[LinkText::Page].Text = "<b>x</b><dynamic>";
    recorder.LinkTexts[LinkText::Page].Placeholders[0] = "y";
    recorder.PageArea = PageTextArea::AboveMessage;
    // Only the last report counts: 7 of 10 becomes 70 on a bar that runs to 100, where the first
    // would give 30.
    recorder.ProgressReports = {{10, 3}, {10, 7}};
    recorder.WindowShown = true;
    recorder.ErrorBoxes = {"Cannot open file x."};
    recorder.ChoicesShown[Choice::SkipVersion] = true;
    recorder.ChoicesChecked[Choice::SkipVersion] = true;
    // This core is never started, so all that the window shows comes from the recorder.
    WizardCore core(recorder, StartInfo{});
    form = std::make_unique<WizardWindow>(core, recorder);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot open file x."}));
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "message");
    EXPECT_TRUE(form->ValueLine(TextLine::PadVersion)->isVisible());
    EXPECT_FALSE(form->StepEntryLabel(StepEntry::DownloadUpdate)->isEnabled());
    EXPECT_EQ(Flatten(form->Links(LinkText::Page)->ShownText()), "xy");
    EXPECT_EQ(form->Links(LinkText::Page)->height(), 153);
    // In per cent, as shown.
    EXPECT_EQ(form->ProgressBar()->maximum(), 100);
    EXPECT_EQ(form->ProgressBar()->value(), 70);
    EXPECT_TRUE(form->ChoiceBox(Choice::SkipVersion)->isVisible());
    EXPECT_TRUE(form->ChoiceBox(Choice::SkipVersion)->isChecked());
    // The form would otherwise outlive the local core and recorder it was built with.
    form.reset();
}

}  // namespace
