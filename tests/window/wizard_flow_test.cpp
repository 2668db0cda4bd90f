/*
 * Walks the wizard from welcome page to closing and checks labels, step marks, saved files, server
 * hits and opened addresses after each click. Each test first serves a PAD file, adjusts the
 * installed version if needed, and then calls Start(). A click on Next runs steps synchronously
 * until the wizard needs the user again, so the results can be checked as soon as ClickNext()
 * returns. NextStep tells which step the following click would start, and the hit counts show
 * whether a step really went to the server.
 */
#include "wizard_fixture.h"

namespace {

TEST_F(WizardTest, WelcomePageNamesTheProgramAndWaits)
{
    ServePad({});
    Start();
    EXPECT_TRUE(form->isVisible());
    // The record already points at the first step, although nothing has run yet: NextStep is what
    // a click will start, not what was last done.
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);
    EXPECT_EQ(form->windowTitle().toStdString(), "Quilvern Update Wizard");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Title)), "Check the latest version of: Sample App");
    EXPECT_EQ(Text(form->ValueLine(TextLine::InstalledVersion)), "1.0");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "");
    EXPECT_TRUE(form->Links(LinkText::Page)->isVisible());
    // The welcome page gives its text 200 pixels of height; the instructions page uses 153.
    EXPECT_EQ(form->Links(LinkText::Page)->height(), 200);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("help you update Sample App to the latest release. Update information will be retrieved "
                         "from the online PAD file for Sample App."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Before you continue make sure you have an Internet connection."), std::string::npos);
    EXPECT_EQ(server.Hits("/pad.xml"), 0);  // nothing is fetched before Next
}

TEST_F(WizardTest, NewerVersionIsDownloadedSavedAndExplained)
{
    ServePad({});
    Start();
    // One click covers three steps: connection check, PAD download and version comparison. It
    // stops before the download because 2.0 from the PAD file is newer than the installed 1.0.
    ClickNext();
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "A new version of Sample App is available!");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "To download the latest version, click Next.");
    // The page text and the value rows take turns: the welcome text is hidden once there are PAD
    // values to show.
    EXPECT_FALSE(form->Links(LinkText::Page)->isVisible());
    EXPECT_EQ(Text(form->ValueLine(TextLine::PadVersion)), "2.0");
    EXPECT_TRUE(form->ValueLine(TextLine::PadVersion)->isVisible());
    EXPECT_EQ(Text(form->ValueLine(TextLine::FileName)), "sample-2.0.zip");
    EXPECT_EQ(Text(form->ValueLine(TextLine::FileSize)), "120 KB");
    EXPECT_EQ(Text(form->ValueLine(TextLine::ChangeNotes)), "Fixed the printing.");
    EXPECT_TRUE(form->ValueLine(TextLine::ReleaseDate)->isVisible());  // the release date, in the user's short format
    EXPECT_EQ(form->Links(LinkText::WebSite)->Markup(), "<link>http://127.0.0.1:9/info.html</link>");
    EXPECT_TRUE(Done(StepEntry::VerifyConnection));
    EXPECT_TRUE(Done(StepEntry::GetPadInformation));
    EXPECT_TRUE(Done(StepEntry::CompareVersions));
    // The PAD file is read and removed from the temporary folder.
    EXPECT_FALSE(fs::exists(Record().RunFolder + "quilvern.xml"));

    // The answer must be queued before the click, since the download and the folder dialog both
    // happen inside ClickNext(). An empty queue would act as a cancelled dialog.
    folderChoices = {root + "/saved"};
    ClickNext();
    // An assertion rather than an expectation, as prompts[0] below would read past the end of an
    // empty vector.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Select a folder to save sample-2.0.zip");
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 1);
    std::ifstream saved(root + "/saved/sample-2.0.zip", std::ios::binary);
    const std::string copy((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // Compared byte for byte with the served content, hence the binary mode of the stream above.
    EXPECT_EQ(copy, update);
    EXPECT_TRUE(fs::exists(Record().RunFolder + "sample-2.0.zip"));  // the temporary copy stays
    EXPECT_TRUE(Done(StepEntry::DownloadUpdate));
    EXPECT_TRUE(Done(StepEntry::ViewInstructions));
    EXPECT_TRUE(form->ButtonFor(Button::Next)->isEnabled());
    EXPECT_FALSE(form->ProgressBar()->isVisible());

    // Instructions, then the finish page in one go.
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    EXPECT_EQ(form->Links(LinkText::Page)->height(), 153);
    const std::string savedPath = root + "/saved/sample-2.0.zip";
    // PageText holds the raw markup, so this pins the exact tags and the link around the path.
    // Shown() below sees only the text a user reads.
    EXPECT_EQ(Record().PageText,
              "<b>Download completed successfully</b><p>The update has been saved to:<br><link>" + savedPath +
                  "</link>.<p>Before you continue installing, please make sure you close the Sample "
                  "App program.<p>After Sample App has been closed you can run the downloaded file.");
    EXPECT_NE(Shown().find("Download completed successfully"), std::string::npos);
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    // With a web address in the PAD file, the web site button is shown and Cancel is hidden.
    EXPECT_FALSE(form->ButtonFor(Button::Cancel)->isVisible());
    EXPECT_TRUE(form->ButtonFor(Button::WebSite)->isVisible());
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "For more information, please visit the Sample App website.");

    // The saved-file link opens the update; Finish closes the window.
    const auto link = form->Links(LinkText::Page)->LinkRect(0);
    // LinkRect() gives an empty optional when there is no link with that index, so this has to
    // hold before link is dereferenced.
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->Links(LinkText::Page), Qt::LeftButton, {}, link->center());
    EXPECT_EQ(opened, (std::vector<std::string>{savedPath}));
    ClickNext();
    // Closing only hides the window; form still owns it, which is why Record() can be read
    // afterwards.
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(Record().ExitCode, ExitCode::Done);
}

TEST_F(WizardTest, UpToDateShowsTheThankYouPageThenFinish)
{
    ServePad({});
    // Equal versions, 2.0 against 2.0, count as up to date. This has to be set before Start().
    installed = "2.0";
    Start();
    ClickNext();
    EXPECT_EQ(Record().NextStep, Step::UpToDate);
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "Sample App is up-to-date.");
    // The two steps that will not run are greyed out, while the comparison that did run stays
    // enabled and gets its tick.
    EXPECT_FALSE(form->StepEntryLabel(StepEntry::DownloadUpdate)->isEnabled());
    EXPECT_FALSE(form->StepEntryLabel(StepEntry::ViewInstructions)->isEnabled());
    EXPECT_TRUE(form->StepEntryLabel(StepEntry::CompareVersions)->isEnabled());
    EXPECT_TRUE(Done(StepEntry::CompareVersions));

    // This path takes one click more than the incomplete PAD case: the first shows the result, the
    // second the thank-you page, and the third closes.
    ClickNext();
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Sample App is up-to-date");
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "");  // cleared
    const std::string shown = Shown();
    EXPECT_NE(shown.find("Thank you for using Quilvern."), std::string::npos) << shown;
    EXPECT_NE(shown.find("The installed version of Sample App on your computer is currently up-to-date."),
              std::string::npos);
    // No support address in the PAD file: no support line.
    EXPECT_EQ(shown.find("Support address:"), std::string::npos);
    // The whole run must end without a request for the update file.
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 0);
    ClickNext();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, SupportAddressIsAMailLinkOnlyWhenThePadHasOne)
{
    PadContent pad;
    pad.SupportEmail = "help@sample.example";
    ServePad(pad);
    installed = "2.0";
    Start();
    ClickNext();
    ClickNext();
    EXPECT_NE(Record().PageText.find("Support address: <link>mailto:help@sample.example</link><br>"),
              std::string::npos);
    // Index 0 is the mail link because no other link comes before it on the thank-you page. The
    // click must pass on the address with its mailto: prefix.
    const auto link = form->Links(LinkText::Page)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->Links(LinkText::Page), Qt::LeftButton, {}, link->center());
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@sample.example"}));
}

TEST_F(WizardTest, PadWithoutDownloadAddressIsIncomplete)
{
    PadContent pad;
    // Without a download address the versions are not even marked as compared, and the run jumps
    // straight to its end. One further click therefore closes the window.
    pad.DownloadPath.clear();
    ServePad(pad);
    Start();
    ClickNext();
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)),
              "The PAD file with update information lacks essential information. Please contact the author.");
    // The page is the finish page at once: its hint names the buttons it shows.
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "For more information, please visit the Sample App website.");
    EXPECT_FALSE(Done(StepEntry::CompareVersions));
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    EXPECT_TRUE(form->ButtonFor(Button::WebSite)->isVisible());
    ClickNext();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, WithoutWebAddressesCancelIsDisabledAndNoWebSiteButton)
{
    PadContent pad;
    // With no address to offer, the buttons differ from the usual finish page: Cancel stays
    // visible but disabled, and the web site button is absent. The web site row keeps an empty
    // link, and the hint mentions Finish alone.
    pad.InfoUrl.clear();
    ServePad(pad);
    installed = "2.0";
    Start();
    ClickNext();
    ClickNext();
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(form->Links(LinkText::WebSite)->Markup(), "<link></link>");
    EXPECT_TRUE(form->ButtonFor(Button::Cancel)->isVisible());
    EXPECT_FALSE(form->ButtonFor(Button::Cancel)->isEnabled());
    EXPECT_FALSE(form->ButtonFor(Button::WebSite)->isVisible());
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "To close the this Wizard, click Finish.");
}

TEST_F(WizardTest, CompanySiteStandsInForTheInformationPage)
{
    PadContent pad;
    // The company address is used only because the information address is empty; both the record
    // and the web site row must then carry it.
    pad.InfoUrl.clear();
    pad.CompanyUrl = "https://sample.example/";
    ServePad(pad);
    Start();
    ClickNext();
    EXPECT_EQ(Record().InfoUrl, "https://sample.example/");
    EXPECT_EQ(form->Links(LinkText::WebSite)->Markup(), "<link>https://sample.example/</link>");
}

TEST_F(WizardTest, CancelledFolderDialogReportsAndNextDownloadsAgain)
{
    ServePad({});
    Start();
    ClickNext();
    // No folder choice is queued, so the scripted dialog returns an empty string. The update has
    // already been fetched by then, which accounts for the one hit below.
    ClickNext();  // download, then the dialog is cancelled
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)), "There was an error saving the update file.");
    EXPECT_EQ(Text(form->CaptionLine(TextLine::Hint)), "To try again click Next, or Cancel to close the this Wizard.");
    EXPECT_FALSE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 1);

    // A folder that does not exist gives a different message from a cancelled dialog, but the step
    // to repeat is the same. The hits go 1, 2, 3 because each retry fetches the file again instead
    // of reusing the temporary copy.
    folderChoices = {root + "/no-such-folder"};
    ClickNext();
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 2);
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)),
              "There was an error saving the update file to the specified location.");
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);

    folderChoices = {root + "/saved"};
    ClickNext();
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 3);
    EXPECT_TRUE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(Record().NextStep, Step::Closing);
}

TEST_F(WizardTest, SettingsRemarksAreTrimmedAndThePathIsPlainText)
{
    ServePad({});
    // The remarks replace the default closing sentences. Spaces and tabs at both ends are dropped,
    // while the markup inside is kept.
    Start({"-r:  \t<b>Run</b> the <link>installer</link>.  \t"});
    ClickNext();
    folderChoices = {root + "/saved"};
    ClickNext();
    const std::string savedPath = root + "/saved/sample-2.0.zip";
    EXPECT_EQ(Record().PageText, "<b>Download completed successfully</b><p>The update has been saved to:<br>" +
                                     savedPath + ".<p><b>Run</b> the <link>installer</link>.");
    // The path is not a link here, unlike on the page without remarks, so index 0 is the link from
    // the remarks. Its text is handed to the desktop as it stands.
    const auto link = form->Links(LinkText::Page)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->Links(LinkText::Page), Qt::LeftButton, {}, link->center());
    EXPECT_EQ(opened, (std::vector<std::string>{"installer"}));
}

TEST_F(WizardTest, FailedUpdateDownloadGoesToTheFinishPage)
{
    PadContent pad;
    pad.DownloadPath = "/files/missing.zip";
    ServePad(pad);
    Start();
    ClickNext();
    // The download fails before a folder is asked for, so no prompt appears. Unlike a failed save,
    // this cannot be repeated with Next: the run moves on to Closing.
    ClickNext();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)),
              "There was an error downloading the update file.\nPlease try again later of visit the website.");
    EXPECT_EQ(Record().NextStep, Step::Closing);
}

TEST_F(WizardTest, UnsafeFileNameFromThePadIsNeverWritten)
{
    PadContent pad;
    // An address ending in a slash leaves an empty file name. The step fails before any request
    // goes out, hence zero hits, and shows the same opening words as a failed download.
    pad.DownloadPath = "/files/";  // nothing after the last slash
    ServePad(pad);
    Start();
    ClickNext();
    ClickNext();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(server.Hits("/files/"), 0);
    EXPECT_NE(Text(form->ValueLine(TextLine::Message)).find("There was an error downloading the update file."),
              std::string::npos);
}

TEST_F(WizardTest, CancelDuringTheDownloadCutsItShort)
{
    ServePad({});
    Start();
    ClickNext();
    // The Cancel click arrives while the download reports progress.
    QTimer::singleShot(0, form->ButtonFor(Button::Cancel),
                       [this] { QTest::mouseClick(form->ButtonFor(Button::Cancel), Qt::LeftButton); });
    // Replaces the small update with 8 MiB (8,388,608 bytes) after the PAD file has been read, so
    // the transfer lasts long enough to be interrupted.
    server.Put("/files/sample-2.0.zip", std::string(8 * 1024 * 1024, 'x'));
    ClickNext();
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_FALSE(form->isVisible());
    // A cancelled download must not go on to the folder dialog.
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Record().NextStep, Step::Closing);  // the running steps go on to the end of the loop
}

// After the box the run goes on as for a PAD file lacking essential
// information: Finish closes it, no Next shows the box again.
TEST_F(WizardTest, BadReleaseDateShowsTheErrorBoxThenTheFinishPage)
{
    PadContent pad;
    // The day is parsed as an integer, and "9th" fails as a whole rather than being read as 9. The
    // error text quotes the value unchanged.
    pad.Day = "9th";
    ServePad(pad);
    Start();
    ClickNext();
    EXPECT_EQ(errors, (std::vector<std::string>{"'9th' is not a valid integer value."}));
    EXPECT_EQ(Text(form->ValueLine(TextLine::Message)),
              "The PAD file with update information lacks essential information. Please contact the author.");
    EXPECT_FALSE(Done(StepEntry::CompareVersions));
    EXPECT_EQ(Record().NextStep, Step::Closing);
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    ClickNext();
    // Still one error: the closing click must not parse the date again.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, PadAddressesOpenOnlyAsWebPages)
{
    PadContent pad;
    // The row still shows this address as a link, so there is something to click, but neither the
    // link nor the web site button may pass a file: address to the desktop.
    pad.InfoUrl = "file:///etc/passwd";
    ServePad(pad);
    installed = "2.0";
    Start();
    ClickNext();
    const auto link = form->Links(LinkText::WebSite)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->Links(LinkText::WebSite), Qt::LeftButton, {}, link->center());
    ClickNext();
    QTest::mouseClick(form->ButtonFor(Button::WebSite), Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    // The button closes the window even when it opens nothing.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, WebSiteButtonOpensTheInformationPageAndCloses)
{
    ServePad({});
    installed = "2.0";
    Start();
    ClickNext();
    const auto link = form->Links(LinkText::WebSite)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    // A right click opens the link just as a left click does. With the button press below that
    // makes two identical entries in opened.
    QTest::mouseClick(form->Links(LinkText::WebSite), Qt::RightButton, {}, link->center());
    ClickNext();
    QTest::mouseClick(form->ButtonFor(Button::WebSite), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:9/info.html", "http://127.0.0.1:9/info.html"}));
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

TEST_F(WizardTest, PadValuesCannotAddLinksOfTheirOwn)
{
    PadContent pad;
    // Both values try to close the surrounding link and start a second one. They must be treated
    // as text, so each label ends up with exactly one link.
    pad.SupportEmail = "help@sample.example</link><br><link>/usr/bin/xterm";
    pad.InfoUrl = "http://127.0.0.1:9/a</link><link>/usr/bin/xterm";
    ServePad(pad);
    installed = "2.0";
    Start();
    ClickNext();
    // Index 1 would be the second link; an empty result shows that the tags in the address did not
    // become markup.
    EXPECT_FALSE(form->Links(LinkText::WebSite)->LinkRect(1).has_value());
    ClickNext();
    EXPECT_FALSE(form->Links(LinkText::Page)->LinkRect(1).has_value());
    const auto link = form->Links(LinkText::Page)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(form->Links(LinkText::Page), Qt::LeftButton, {}, link->center());
    // The tags reach the desktop as part of the one address, unchanged, and the expectation below
    // checks that the user sees them spelled out too.
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:" + pad.SupportEmail}));
    EXPECT_NE(Shown().find("Support address: mailto:help@sample.example</link><br><link>/usr/bin/xterm"),
              std::string::npos)
        << Shown();
}

TEST_F(WizardTest, NextClickedWhileStepsRunIsIgnored)
{
    ServePad({});
    Start();
    // Arrives while the connection check processes messages.
    QTimer::singleShot(0, form->ButtonFor(Button::Next), [this] { ClickNext(); });
    ClickNext();
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(server.Hits("/files/sample-2.0.zip"), 0);
}

// The web site row shows an address as it will open: a look-alike host
// name in its IDNA form, an "&lt;" of its own as written.
TEST_F(WizardTest, WebSiteRowShowsWhatItOpens)
{
    // Each pair holds the address in the PAD file and the text expected on screen. A host mixing
    // Cyrillic and Latin letters turns into its xn-- form, one written wholly in Cyrillic stays
    // readable, and the entities in the third are not decoded.
    const std::pair<std::string, std::string> cases[] = {
        {"http://\u0440\u0430ypal.example/", "http://xn--ypal-43d9g.example/"},
        {"http://\u043f\u0440\u0438\u043c\u0435\u0440.example/",
         "http://\u043f\u0440\u0438\u043c\u0435\u0440.example/"},
        {"http://www.sample.example/a&lt;b&gt;", "http://www.sample.example/a&lt;b&gt;"},
    };
    for (const auto& [infoUrl, shown] : cases) {
        PadContent pad;
        pad.InfoUrl = infoUrl;
        ServePad(pad);
        Start();
        ClickNext();
        EXPECT_EQ(form->Links(LinkText::WebSite)->ShownText(), shown) << infoUrl;
        const auto link = form->Links(LinkText::WebSite)->LinkRect(0);
        ASSERT_TRUE(link.has_value());
        QTest::mouseClick(form->Links(LinkText::WebSite), Qt::LeftButton, {}, link->center());
        // The same string is expected from the label and from the desktop, which ties what is
        // displayed to what opens.
        EXPECT_EQ(opened, (std::vector<std::string>{shown})) << infoUrl;
        opened.clear();
        // Destroys this window before the next round. Start() alone would build the new one first
        // and drop the old one only on assignment, leaving two alive for a moment.
        form.reset();
    }
}

}  // namespace
