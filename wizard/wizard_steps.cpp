// The wizard's steps: what each shows, what it runs, where it goes next and
// whether the driver goes on at once (true) or waits for the user (false).
#include "Unit1.h"

#include "build_settings.h"
#include "existing_file.h"
#include "link_label.h"
#include "link_markup.h"
#include "process_end.h"
#include "read_file_text.h"
#include "run_record.h"
#include "settings_intake.h"
#include "text_routines.h"
#include "update_copy.h"
#include "version_compare.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <system_error>

// Each step sets WizardStep itself, so the order lives in the steps: 4 leads to 5, 6 and 8 for a
// newer version, or to 7 and 8 for none. A missing PAD file jumps from 3 to 8.
bool TForm1::RunStep(int step)
{
    // Cleared before each run, so a failed save holds back event handling for that one run only.
    skipMessagesAfterStep_ = false;
    bool goOn = true;
    switch (step) {
    case 0: goOn = SettingsIntakeStep(); break;
    case 1: goOn = WelcomeStep(); break;
    case 2: goOn = VerifyConnectionStep(); break;
    case 3: goOn = RetrievePadStep(); break;
    case 4: goOn = CompareVersionsStep(); break;
    case 5: goOn = DownloadUpdateStep(); break;
    case 6: goOn = InstructionsStep(); break;
    case 7: goOn = UpToDateStep(); break;
    case 8: goOn = FinishStep(); break;
    default: break;
    }
    // Draws the new label texts even when the driver goes straight on. Handlers of waiting clicks
    // may run inside this call, and they already see the next step's number in WizardStep.
    if (!skipMessagesAfterStep_ && !ProcessEndRequested()) QCoreApplication::processEvents();
    return goOn;
}

bool TForm1::SettingsIntakeStep()
{
    const SettingsSources sources{start_.OwnExecutable, start_.Parameters, quilvern::build::SelfPadUrl};
    // On failure WizardStep keeps its value and false is returned, so the welcome step does not
    // follow.
    if (!GatherSettings(sources)) {
        ExitCode = 0;
        EndProcessNow();
        return false;
    }
    // A silent run stays hidden until CompareVersionsStep finds something newer.
    if (!Ini.Silent) show();
    WizardStep = 1;
    return true;
}

bool TForm1::WelcomeStep()
{
    setWindowTitle(QStringLiteral("Quilvern Update Wizard"));
    SetLabelCaption(Label3, "Check the latest version of: " + Ini.AppName);
    // The display text is for this label only; CompareVersionsStep compares Ini.Version.
    SetLabelCaption(Label9, Ini.VersionDisplay.empty() ? Ini.Version : Ini.VersionDisplay);
    SetLabelCaption(Label1, "");
    JvLinkLabel2->UpdateDynamicTag(0, Ini.AppName);
    JvLinkLabel2->UpdateDynamicTag(1, Ini.AppName);
    JvLinkLabel2->resize(JvLinkLabel2->width(), 200);
    JvLinkLabel2->setVisible(true);
    WizardStep = 2;
    return Ini.Silent;
}

bool TForm1::VerifyConnectionStep()
{
    JvLinkLabel2->hide();
    ShowLabelText(Label1, "Verifying Internet connection");
    if (VerifyConnection()) {
        MarkStep(1);
        WizardStep = 3;
        return true;
    }
    // WizardStep is left at 2, so running the wizard on from here repeats the connection check.
    ShowLabelText(Label17, "You are not connected to the Internet.\r\nPlease make an Internet connection and try again.");
    ShowLabelText(Label16, "To close this Wizard, click Cancel.");
    // Silent runs report their failure by exit code: -2 for no connection, -3 for no PAD file, -4
    // for a PAD file without the needed fields.
    if (Ini.Silent) ExitCode = -2;
    return false;
}

bool TForm1::RetrievePadStep()
{
    ShowLabelText(Label1, "Retrieving PAD file information");
    // The name is joined on without a separator, so TempFolder must already end in one.
    const std::string padFile = Ini.TempFolder + "quilvern.xml";
    if (NamesExistingFile(padFile)) {
        Ini.PadText = ReadFileText(padFile);
        std::error_code ignored;
        // The text is in memory by now. With the error code passed in, a file that cannot be
        // deleted throws nothing and the wizard goes on.
        std::filesystem::remove(padFile, ignored);
        MarkStep(2);
        WizardStep = 4;
    } else {
        ShowLabelText(Label17, "The PAD file with update information is not available.");
        // Returning true from here runs FinishStep at once. It rewrites Label16 but leaves
        // Label17, so the message stays readable.
        WizardStep = 8;
        Label18->setEnabled(false);
        Label19->setEnabled(false);
        Label20->setEnabled(false);
        if (Ini.Silent) ExitCode = -3;
    }
    return true;
}

bool TForm1::CompareVersionsStep()
{
    ShowLabelText(Label1, "Comparing versions");
    if (!ReadPadFields()) {
        ShowLabelText(Label17,
                      "The PAD file with update information lacks essential information. Please contact the author.");
        ShowLabelText(Label16, "To close the this Wizard, click Finish.");
        WizardStep = 8;
        if (Ini.Silent) ExitCode = -4;
        // Waits with WizardStep at 8, so the next click leads to FinishStep.
        return false;
    }
    MarkStep(3);
    // The installed version goes first and the offered one second; swapped, an older PAD version
    // would be offered as an update.
    if (IsNewerVersion(Ini.Version, Ini.PadVersion)) {
        ShowLabelText(Label17, "A new version of " + Ini.AppName + " is available!");
        ShowLabelText(Label16, "To download the latest version, click Next.");
        WizardStep = 5;
        // The user has to choose from here on, so a silent run shows its window now.
        if (Ini.Silent) show();
        return false;
    }
    ShowLabelText(Label17, Ini.AppName + " is up-to-date.");
    WizardStep = 7;
    Label19->setEnabled(false);
    Label20->setEnabled(false);
    // A silent run with nothing to update ends here with 0, before the page of step 7.
    if (Ini.Silent) {
        ExitCode = 0;
        EndProcessNow();
    }
    return false;
}

bool TForm1::DownloadUpdateStep()
{
    ShowLabelText(Label1, "Download update file");
    ShowLabelText(Label17, "Downloading file: " + Ini.UpdateFileName);
    // Keeps Next from being clicked while the download runs. It is enabled again before the result
    // is looked at, so both outcomes leave it usable.
    Button2->setEnabled(false);
    ProgressBar1->show();
    ProgressBar1->raise();
    // A name from the PAD file that is no plain file name never becomes a
    // path: the download then counts as failed.
    const bool downloaded = IsSafeUpdateFileName(Ini.UpdateFileName) &&
                            DownloadFile(Ini.DownloadUrl, Ini.TempFolder + Ini.UpdateFileName, true);
    ProgressBar1->hide();
    Button2->setEnabled(true);
    if (!downloaded) {
        ShowLabelText(Label17,
                      "There was an error downloading the update file.\r\nPlease try again later of visit the website.");
        WizardStep = 8;
        return true;
    }
    // The folder is asked for only once the file is in TempFolder. The prompt takes its name from
    // the end of the URL, while the copy uses Ini.UpdateFileName, so the two can differ.
    Ini.SaveFolder = BrowseForFolder("Select a folder to save " + TextAfterLast(Ini.DownloadUrl, '/'), 1);
    if (Ini.SaveFolder.empty()) {
        ShowLabelText(Label17, "There was an error saving the update file.");
        ShowLabelText(Label16, "To try again click Next, or Cancel to close the this Wizard.");
        // Staying at 5 means that Next repeats the whole step, download included, and not just the
        // choice of folder.
        WizardStep = 5;
        skipMessagesAfterStep_ = true;
        return Ini.Silent;
    }
    if (!CopyUpdateFile(Ini.TempFolder, Ini.SaveFolder, Ini.UpdateFileName)) {
        ShowLabelText(Label17, "There was an error saving the update file to the specified location.");
        ShowLabelText(Label16, "To try again click Next, or Cancel to close the this Wizard.");
        WizardStep = 5;
        skipMessagesAfterStep_ = true;
        return Ini.Silent;
    }
    MarkStep(4);
    WizardStep = 6;
    return true;
}

bool TForm1::InstructionsStep()
{
    ShowLabelText(Label1, "Update instructions");
    ShowLabelText(Label17, " ");
    JvLinkLabel2->resize(JvLinkLabel2->width(), 153);
    // The caption has to come first: it replaces the welcome text and its two tags with a single
    // tag 0, which the finished page then fills.
    JvLinkLabel2->SetCaption("<dynamic>");
    // The saved path uses this system's folder separator, so that it is the
    // real path and its link opens the file.
    // The file name comes from the PAD file: it is written so that it can
    // never add markup of its own.
    const std::string savedPath = EscapeMarkup(Ini.SaveFolder + "/" + Ini.UpdateFileName);
    // Ini.Remarks is input and output here: it comes in as the remarks alone and leaves as the
    // whole page, so this test tells whether there were remarks only on the first run.
    if (Ini.Remarks.empty()) {
        Ini.Remarks = "<b>Download completed successfully</b><p>"
                      "The update has been saved to:<br><link>" + savedPath + "</link>.<p>"
                      "Before you continue installing, please make sure you close the " + Ini.AppName + " program.<p>"
                      "After " + Ini.AppName + " has been closed you can run the downloaded file.";
    } else {
        Ini.Remarks = "<b>Download completed successfully</b><p>The update has been saved to:<br>" + savedPath +
                      ".<p>" + std::string(TrimControl(Ini.Remarks));
    }
    JvLinkLabel2->setVisible(true);
    JvLinkLabel2->raise();
    JvLinkLabel2->UpdateDynamicTag(0, Ini.Remarks);
    MarkStep(5);
    WizardStep = 8;
    // FinishStep follows without a click; it changes the buttons and Label16, so these
    // instructions stay on screen.
    return true;
}

bool TForm1::UpToDateStep()
{
    ShowLabelText(Label1, Ini.AppName + " is up-to-date");
    ShowLabelText(Label17, " ");
    JvLinkLabel2->resize(JvLinkLabel2->width(), 153);
    JvLinkLabel2->SetCaption("<dynamic>");
    Ini.Remarks = "<b>Thank you for using Quilvern.</b><p>"
                  "The installed version of " + Ini.AppName + " on your computer is currently up-to-date. "
                  "Please remember to check for new updates frequently."
                  "<p>"
                  "If you have any problems or if you have any comments or suggestions "
                  "regarding " + Ini.AppName + ", please do contact the author."
                  "<p>";
    // Without an address the line is left out, so no empty mail link appears.
    if (!Ini.SupportEmail.empty())
        Ini.Remarks += "Support address: <link>mailto:" + EscapeMarkup(Ini.SupportEmail) + "</link><br>";
    JvLinkLabel2->setVisible(true);
    JvLinkLabel2->raise();
    JvLinkLabel2->UpdateDynamicTag(0, Ini.Remarks);
    WizardStep = 8;
    return true;
}

bool TForm1::FinishStep()
{
    Button2->setText(QStringLiteral("Finish"));
    // With an info page Button1 takes over from Button3; without one Button3 stays in view but
    // disabled.
    if (!Ini.InfoUrl.empty()) {
        ShowLabelText(Label16, "For more information, please visit the " + Ini.AppName + " website.");
        Button3->hide();
        Button1->show();
    } else {
        ShowLabelText(Label16, "To close the this Wizard, click Finish.");
        Button3->setEnabled(false);
    }
    // RunStep has no case for 10, so running it again changes no label or button.
    WizardStep = 10;
    return Ini.Silent;
}
