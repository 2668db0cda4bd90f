#include "wizard_fixture.h"

#include "steps/recording_page.h"

namespace {

TEST_F(WizardTest, SilentNewerShowsTheWindowAndWaitsForNext)
{
    ServePad({});
    Start({"-s"});
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Text(form->Label17), "A new version of Sample App is available!");
}

TEST_F(WizardTest, SilentUpToDateEndsWithZeroAndShowsNothing)
{
    ServePad({});
    installed = "2.0";
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{0}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, SilentIncompletePadEndsWithMinusFour)
{
    PadContent pad;
    pad.Version.clear();
    ServePad(pad);
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{-4}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, NoConnectionWaitsOrEndsWithMinusTwoWhenSilent)
{
    // No PAD file on the server, and nobody serves the probes.
    Start();
    ClickNext();
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);
    EXPECT_EQ(Text(form->Label17),
              "You are not connected to the Internet.\nPlease make an Internet connection and try again.");
    EXPECT_EQ(Text(form->Label16), "To close this Wizard, click Cancel.");
    EXPECT_FALSE(form->Image2->isVisible());
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(server.Hits("/pad.xml"), 1);

    form.reset();
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{-2}));
}

TEST_F(WizardTest, MissingPadWithAnsweringProbeGoesToTheFinishPage)
{
    ProbeAnswers probe;
    ASSERT_TRUE(probe.Listening());
    Start();
    ClickNext();
    EXPECT_EQ(probe.Hits(), 1);
    EXPECT_TRUE(form->Image2->isVisible());
    EXPECT_EQ(Text(form->Label17), "The PAD file with update information is not available.");
    EXPECT_FALSE(form->Label18->isEnabled());
    EXPECT_FALSE(form->Label19->isEnabled());
    EXPECT_FALSE(form->Label20->isEnabled());
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(form->Button2->text().toStdString(), "Finish");

    form.reset();
    ended.clear();
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{-3}));
}

TEST_F(WizardTest, IncompleteSettingsEndAtOnceWithZero)
{
    form = std::make_unique<TForm1>(StartInfo{root + "/app/quilvern", {"-a:Sample App", "-v:1.0"}});
    EXPECT_EQ(ended, (std::vector<int>{0}));
    EXPECT_FALSE(form->isVisible());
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
    recorder.OnShowWindow = [&] {
        form = std::make_unique<TForm1>(core, recorder);
        core.SetPage(*form);
    };
    core.Start();
    ASSERT_TRUE(form);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(form->windowTitle().toStdString(), "Quilvern Update Wizard");
    EXPECT_EQ(Text(form->Label3), "Check the latest version of: Sample App");
    EXPECT_EQ(Text(form->Label9), "1.0");
    EXPECT_EQ(Text(form->Label1), "Comparing versions");
    EXPECT_EQ(Text(form->Label17), "A new version of Sample App is available!");
    EXPECT_EQ(Text(form->Label16), "To download the latest version, click Next.");
    for (QLabel* value : {form->Label4, form->Label7, form->Label22, form->Label13, form->Label10})
        EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(Text(form->Label4), "2.0");
    EXPECT_EQ(Text(form->Label22), "sample-2.0.zip");
    EXPECT_EQ(Text(form->Label13), "120 KB");
    EXPECT_EQ(Text(form->Label10), "Fixed the printing.");
    EXPECT_EQ(Text(form->Label7), ShortDateText({2026, 2, 9}));
    EXPECT_EQ(form->JvLinkLabel1->Caption(), "<link>http://127.0.0.1:9/info.html</link>");
    EXPECT_FALSE(form->JvLinkLabel2->isVisible());
    EXPECT_TRUE(form->Image2->isVisible());
    EXPECT_FALSE(form->Image3->pixmap().isNull());
    EXPECT_FALSE(form->Image4->pixmap().isNull());
    EXPECT_TRUE(form->Image5->pixmap().isNull());
    // The welcome text kept the name in its place holders.
    EXPECT_NE(Flatten(form->JvLinkLabel2->ShownText()).find("help you update Sample App to the latest release."),
              std::string::npos);

    folderChoices = {root + "/saved"};
    ClickNext();
    EXPECT_TRUE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(form->Image6->pixmap().isNull());
    EXPECT_EQ(form->Button2->text().toStdString(), "Finish");
    EXPECT_EQ(Record().NextStep, Step::Closing);
    ClickNext();
    EXPECT_FALSE(form->isVisible());
    form.reset();  // before the core it was made with
}

TEST_F(WizardTest, WindowMadeFromARecordedErrorShowsItsErrorBox)
{
    RecordingPage recorder;
    recorder.Caption = "Quilvern Update Wizard";
    recorder.Texts[Control::Label17] = "message";
    recorder.Visible[Control::Label4] = true;
    recorder.Enabled[Control::Label19] = false;
    recorder.Rich[Control::JvLinkLabel2].Text = "<b>x</b><dynamic>";
    recorder.Rich[Control::JvLinkLabel2].Dynamic[0] = "y";
    recorder.Rich[Control::JvLinkLabel2].Height = 153;
    recorder.ProgressReports = {{10, 3}, {10, 7}};
    recorder.WindowShown = true;
    recorder.ErrorBoxes = {"Cannot open file x."};
    WizardCore core(recorder, StartInfo{});
    form = std::make_unique<TForm1>(core, recorder);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot open file x."}));
    EXPECT_EQ(Text(form->Label17), "message");
    EXPECT_TRUE(form->Label4->isVisible());
    EXPECT_FALSE(form->Label19->isEnabled());
    EXPECT_EQ(Flatten(form->JvLinkLabel2->ShownText()), "xy");
    EXPECT_EQ(form->JvLinkLabel2->height(), 153);
    EXPECT_EQ(form->ProgressBar1->maximum(), 10);
    EXPECT_EQ(form->ProgressBar1->value(), 7);
    form.reset();
}

}  // namespace
