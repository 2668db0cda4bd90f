/*
 * Checks silent runs and their interactive counterparts through the form's controls, WizardStep
 * and the exit codes in ended. The run record outlives a form, so a test that runs twice destroys
 * the form and calls ResetRunRecord before the second Start. ProbeAnswers answers the connection
 * probe, which separates a missing PAD file from a missing connection.
 */
#include "wizard_fixture.h"

namespace {

// Serves the build's first probe address, so that a connection is found
// even when the PAD file is not.
class ProbeAnswers {
public:
    // Takes its port from the probe address, so that port must be free; the test checks Listening
    // before it relies on the answer.
    ProbeAnswers() : server_(PortOf(quilvern::build::ProbeUrl1)) { server_.Put("/robots.txt", "User-agent: *\n"); }
    bool Listening() const { return server_.Listening(); }
    int Hits() const { return server_.Hits("/robots.txt"); }

private:
    FileServer server_;
};

TEST_F(WizardTest, SilentNewerShowsTheWindowAndWaitsForNext)
{
    ServePad({});
    Start({"-s"});
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(WizardStep, 5);
    EXPECT_EQ(Text(form->Label17), "A new version of Sample App is available!");
}

TEST_F(WizardTest, SilentUpToDateEndsWithZeroAndShowsNothing)
{
    ServePad({});
    // Equal to the version in the default PadContent, so there is nothing newer.
    installed = "2.0";
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{0}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, SilentIncompletePadEndsWithMinusFour)
{
    PadContent pad;
    // An empty version is left out of the PAD text as a whole element.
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
    EXPECT_EQ(WizardStep, 2);
    EXPECT_EQ(Text(form->Label17),
              "You are not connected to the Internet.\nPlease make an Internet connection and try again.");
    EXPECT_EQ(Text(form->Label16), "To close this Wizard, click Cancel.");
    EXPECT_FALSE(form->Image2->isVisible());
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(server.Hits("/pad.xml"), 1);

    form.reset();
    ResetRunRecord();
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{-2}));
}

TEST_F(WizardTest, MissingPadWithAnsweringProbeGoesToTheFinishPage)
{
    // Must outlive both runs: the same missing PAD gives -3 while the probe answers and -2 in the
    // test above.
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
    EXPECT_EQ(WizardStep, 11);
    EXPECT_EQ(form->Button2->text().toStdString(), "Finish");

    form.reset();
    ResetRunRecord();
    ended.clear();
    Start({"-s"});
    EXPECT_EQ(ended, (std::vector<int>{-3}));
}

TEST_F(WizardTest, IncompleteSettingsEndAtOnceWithZero)
{
    // The constructor alone ends the run, before the PAD is requested.
    form = std::make_unique<TForm1>(StartInfo{root + "/app/quilvern", {"-a:Sample App", "-v:1.0"}});
    EXPECT_EQ(ended, (std::vector<int>{0}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

}  // namespace
