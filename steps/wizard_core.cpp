// The wizard's steps: what each shows, what it runs, where it goes next and
// whether the driver goes on at once (true) or waits for the user (false).
#include "steps/wizard_core.h"

#include "build_settings.h"
#include "files/existing_file.h"
#include "files/read_file_text.h"
#include "files/run_folder.h"
#include "messages/error_message.h"
#include "messages/wizard_messages.h"
#include "pad/pad_fields.h"
#include "settings/settings_intake.h"
#include "steps/diagnostics.h"
#include "steps/information_rows.h"
#include "steps/page_texts.h"
#include "steps/process_end.h"
#include "steps/progress_scale.h"
#include "steps/signed_files.h"
#include "steps/run_folder_check.h"
#include "text/quoted_text.h"
#include "text/translation.h"
#include "transfer/address_policy.h"
#include "transfer/connection_check.h"
#include "transfer/transfer_limits.h"
#include "transfer/update_copy.h"
#include "trust/signature_file.h"
#include "version/version_compare.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace quilvern {

namespace {

void RemoveFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

WizardCore::WizardCore(WizardPage& page, StartInfo start) : page_(&page), start_(std::move(start)) {}

void WizardCore::ShowError(const std::exception& error)
{
    // The window appears with the error, also in silent mode; unless the
    // step goes on by itself, it runs again on the next Next.
    page_->ShowWindow();
    page_->ShowErrorBox(ErrorBoxText(error.what()));
}

void WizardCore::Start()
{
    std::string problems;
    record_.RunFolder = StartRunFolder(&problems);
    if (!problems.empty()) Diagnose(problems);
    try {
        AdvanceWizard();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void WizardCore::OnWebSite()
{
    OpenPadAddress(record_.InfoUrl);
    page_->CloseWindow();
}

void WizardCore::OnNext()
{
    try {
        AdvanceWizard();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void WizardCore::OnCancel()
{
    record_.Cancelled = true;
    page_->CloseWindow();
}

void WizardCore::OnLinkClicked(LinkText sender, const std::string& linkText)
{
    // The web site row shows an address from the downloaded PAD file.
    if (sender == LinkText::WebSite) {
        OpenPadAddress(linkText);
        return;
    }
    OpenAddress(linkText);
}

void WizardCore::OpenPadAddress(const std::string& address)
{
    // "www.example.com/info" is a web address to whoever wrote it.
    const std::string completed = WithWebScheme(address);
    if (IsAllowed(AddressUse::OpenFromPad, completed)) OpenAddress(completed);
}

void WizardCore::AdvanceWizard()
{
    // A second driver inside a running step would run the steps twice.
    if (driving_) return;
    driving_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{driving_};
    quilvern::AdvanceWizard(*this, record_);
}

void WizardCore::CloseWindow()
{
    page_->CloseWindow();
}

void WizardCore::ShowTextLine(TextLine line, const SharedText& text)
{
    if (text.Empty()) return;
    page_->ShowText(line, text);
    page_->ProcessMessages();
}

void WizardCore::OpenAddress(const std::string& address)
{
    if (address.empty()) return;
    // A "mailto:" link from the PAD file opens without its parameters, which
    // could attach files to the message.
    page_->OpenAddress(AddressToOpen(address));
}

bool WizardCore::ReadPadFields()
{
    // The record keeps the values it acts on; the rows share the PAD text,
    // so that even a 16 MiB value is shown without a copy of its own.
    const SharedText& pad = record_.PadText;
    const PadFieldValues fields = ExtractPadFields(pad.View());
    record_.PadVersion = fields.ProgramVersion;
    record_.DownloadUrl = fields.DownloadUrl;
    record_.InfoUrl = fields.InfoUrl;
    record_.CompanyUrl = fields.CompanyUrl;
    record_.SupportEmail = fields.SupportEmail;
    record_.UpdateFileName = fields.UpdateFileName;

    ShowTextLine(TextLine::FileName, record_.UpdateFileName);
    for (const InformationRow& row : InformationRows)
        if (row.Shows) ShowTextLine(row.Line, pad.Part(fields.*row.Shows));
    if (!fields.FileSizeK.empty()) ShowTextLine(TextLine::FileSize, messages::FileSizeText(fields.FileSizeK));
    page_->SetLinkText(LinkText::WebSite, WebSiteLinkText(record_.InfoUrl));
    if (DiagnosticsEnabled())
        Diagnose("PAD fields: Program_Version=" + QuotedValue(record_.PadVersion) + ", Primary_Download_URL=" +
                 QuotedValue(record_.DownloadUrl) + " (file name " + QuotedValue(record_.UpdateFileName) +
                 "), Application_Info_URL or Company_WebSite_URL=" + QuotedValue(record_.InfoUrl) +
                 ", Support_Email=" + QuotedValue(record_.SupportEmail) + ", release " +
                 QuotedValue(fields.ReleaseYear) + "-" + QuotedValue(fields.ReleaseMonth) + "-" +
                 QuotedValue(fields.ReleaseDay) + ", File_Size_K=" + QuotedValue(fields.FileSizeK) +
                 ", Program_Change_Info of " + std::to_string(fields.ChangeInfo.size()) + " bytes");
    if (const auto date = ReleaseDate(fields)) {
        page_->ShowDate(TextLine::ReleaseDate, *date);
        page_->ProcessMessages();
    }
    return !record_.PadVersion.empty() && !record_.DownloadUrl.empty();
}

bool WizardCore::DownloadFromPadAddress(const std::string& address, const std::string& destination, bool withProgress)
{
    return static_cast<bool>(DownloadWithPage(address, destination, withProgress, AddressUse::DownloadFromPad, 0));
}

DownloadResult WizardCore::DownloadWithPage(const std::string& address, const std::string& destination,
                                            bool withProgress, AddressUse use, std::uint64_t maxBytes)
{
    if (NamesExistingFile(destination)) RemoveFile(destination);
    page_->ProcessMessages();
    DownloadRequest request;
    request.Address = address;
    request.Destination = destination.empty() ? record_.RunFolder + "quilvern.tmp" : destination;
    request.Use = use;
    request.MaxBytes = maxBytes;
    // The PAD file and the probes are read, not saved: a compressed answer
    // costs the author's server less. The update is saved as sent.
    request.AcceptCompressed = use == AddressUse::DownloadFromSettings;
    if (withProgress) {
        rate_ = TransferRate();
        barPacing_.Reset();
        detailPacing_.Reset();
        request.Progress = [this](std::uint64_t progress, std::uint64_t progressMax) {
            return ShowProgressAndAskCancel(progress, progressMax);
        };
    } else if (page_->CanCancel()) {
        // The window keeps answering, and Cancel acts at once, also while a
        // server takes its time to connect or to answer.
        request.Progress = [this](std::uint64_t, std::uint64_t) {
            page_->ProcessMessages();
            return record_.Cancelled;
        };
    } else {
        // Nobody can cancel (a silent check before any window), and a server
        // that trickles bytes would hold the run forever.
        request.TotalTimeoutSeconds = bounds_.WithoutProgressSeconds;
    }
    // A failed download leaves no file under either name.
    DownloadResult result = DownloadToFile(request);
    if (DiagnosticsEnabled())
        Diagnose("fetched " + QuotedValue(address) + " into " + QuotedValue(request.Destination) + ": " +
                 result.Describe());
    return result;
}

bool WizardCore::ShowProgressAndAskCancel(std::uint64_t progress, std::uint64_t progressMax)
{
    const auto now = TransferRate::Clock::now();
    rate_.Add(now, progress);
    const bool complete = progressMax > 0 && progress >= progressMax;
    if (barPacing_.Due(now) || complete) {
        const ProgressScale bar = ScaleProgress(progress, progressMax);
        page_->SetProgress(bar.Maximum, bar.Position);
    }
    if (detailPacing_.Due(now) || complete)
        page_->ShowText(TextLine::ProgressDetail,
                        ProgressDetailText(progress, progressMax, rate_.BytesPerSecond(), numberFormat_));
    page_->ProcessMessages();
    return record_.Cancelled;
}

class WizardCore::RunningTransfer {
public:
    explicit RunningTransfer(WizardPage& page) : page_(page) { page_.ShowTransferRunning(true); }
    ~RunningTransfer() { page_.ShowTransferRunning(false); }
    RunningTransfer(const RunningTransfer&) = delete;
    RunningTransfer& operator=(const RunningTransfer&) = delete;

private:
    WizardPage& page_;
};

bool WizardCore::VerifyConnection(bool& writeFailed)
{
    const RunningTransfer running(*page_);
    // The PAD address comes from the user's settings; the probes are the build's.
    writeFailed = false;
    auto download = [this, &writeFailed](const std::string& address, const std::string& destination) {
        // A file that cannot be written says nothing about the connection:
        // no probe is asked then.
        if (writeFailed) return false;
        const DownloadResult result =
            DownloadWithPage(address, destination, false, AddressUse::DownloadFromSettings, MaxPadFileBytes);
        writeFailed = result.Why == DownloadResult::Reason::WriteFailed;
        return static_cast<bool>(result);
    };
    return CheckConnection(download, record_.PadFile, record_.RunFolder, build::ProbeUrl1, build::ProbeUrl2);
}

bool WizardCore::SignatureHolds(const std::string& address, const std::string& file, const std::string& fileName,
                                AddressUse use)
{
    if (record_.PublicKey.empty()) return true;
    // The signature comes the way the file it signs came.
    auto download = [this, use](const std::string& from, const std::string& to) {
        return static_cast<bool>(DownloadWithPage(from, to, false, use, MaxSignatureFileBytes));
    };
    const bool holds = static_cast<bool>(CheckSignatureOf(download, record_.PublicKey, address, file, fileName));
    // Cancel pressed meanwhile: nothing more happens with the file.
    return holds && !record_.Cancelled;
}

void WizardCore::DropUnsignedPad(const std::string& padFile)
{
    if (record_.PublicKey.empty() || !NamesExistingFile(padFile)) return;
    // Fetching the signature is a transfer like the others: no key cancels it.
    const RunningTransfer running(*page_);
    if (!SignatureHolds(record_.PadFile, padFile, {}, AddressUse::DownloadFromSettings)) RemoveFile(padFile);
}

bool WizardCore::UpdateSignatureHolds()
{
    const std::string update = record_.RunFolder + record_.UpdateFileName;
    if (SignatureHolds(record_.DownloadUrl, update, record_.UpdateFileName, AddressUse::DownloadFromPad)) return true;
    RemoveFile(update);
    return false;
}

std::string WizardCore::ChooseFolder(const std::string& prompt)
{
    return page_->ChooseFolder(prompt);
}

bool WizardCore::RunStep(Step step)
{
    skipMessagesAfterStep_ = false;
    bool goOn = true;
    switch (step) {
    case Step::SettingsIntake: goOn = SettingsIntakeStep(); break;
    case Step::Welcome: goOn = WelcomeStep(); break;
    case Step::VerifyConnection: goOn = VerifyConnectionStep(); break;
    case Step::RetrievePad: goOn = RetrievePadStep(); break;
    case Step::CompareVersions: goOn = CompareVersionsStep(); break;
    case Step::DownloadUpdate: goOn = DownloadUpdateStep(); break;
    case Step::Instructions: goOn = InstructionsStep(); break;
    case Step::UpToDate: goOn = UpToDateStep(); break;
    case Step::FinishPage: goOn = FinishStep(); break;
    case Step::FinishPageShown:
    case Step::Closing: break;
    }
    if (!skipMessagesAfterStep_ && !ProcessEndRequested()) page_->ProcessMessages();
    return goOn;
}

bool WizardCore::SettingsIntakeStep()
{
    const SettingsSources sources{start_.OwnExecutable, start_.Parameters, build::SelfPadUrl, build::SelfPublicKey};
    SettingsOrigins origins;
    const bool complete = GatherSettings(sources, record_, &origins);
    if (DiagnosticsEnabled()) {
        for (const auto& [path, problem] : origins.Unreadable)
            Diagnose("settings file " + QuotedValue(path) + " cannot be read (" + problem +
                     "): its settings count as not set");
        Diagnose("settings: AppName=" + QuotedValue(record_.AppName) + " (" + origins.AppName + "), Version=" +
                 QuotedValue(record_.Version) + " (" + origins.Version + "), PadFile=" + QuotedValue(record_.PadFile) +
                 " (" + origins.PadFile + "), Remarks=" + QuotedValue(record_.Remarks, 60) + " (" + origins.Remarks +
                 "), Silent=" + (record_.Silent ? "1" : "0") + " (" + origins.Silent +
                 "), PublicKey=" + PublicKeyDiagnosis(record_.PublicKey) + " (" + origins.PublicKey + ")" +
                 (complete ? "" : ": incomplete, nothing to check"));
    }
    if (!complete) {
        record_.ExitCode = ExitCode::Done;
        EndProcessNow(record_.ExitCode);
        return false;
    }
    if (!record_.Silent) page_->ShowWindow();
    record_.NextStep = Step::Welcome;
    return true;
}

bool WizardCore::WelcomeStep()
{
    page_->SetWindowTitle(Translate(messages::WindowCaption));
    page_->ShowText(TextLine::Title, messages::CheckingVersionOf(record_.AppName));
    page_->ShowText(TextLine::InstalledVersion,
                    record_.VersionDisplay.empty() ? record_.Version : record_.VersionDisplay);
    page_->ClearText(TextLine::StepHeadline);
    const std::string name = InOwnDirection(record_.AppName);
    page_->FillPlaceholder(LinkText::Page, 0, name);
    page_->FillPlaceholder(LinkText::Page, 1, name);
    page_->SetPageTextArea(PageTextArea::Tall);
    page_->ShowPageText(true);
    record_.NextStep = Step::VerifyConnection;
    return record_.Silent;
}

bool WizardCore::VerifyConnectionStep()
{
    page_->ShowPageText(false);
    // "To continue, click Next." no longer holds while the wizard checks.
    page_->ClearText(TextLine::Hint);
    ShowTextLine(TextLine::StepHeadline, Translate(messages::VerifyingConnection));
    bool writeFailed = false;
    bool connected = VerifyConnection(writeFailed);
    // A full or read-only temporary folder is no missing connection: the
    // run moves on to the next parent folder, or stops as without one.
    while (!connected && writeFailed) {
        if (!MoveToNextRunFolder(record_)) return false;
        connected = VerifyConnection(writeFailed);
    }
    if (connected) {
        page_->MarkStepDone(StepEntry::VerifyConnection);
        record_.NextStep = Step::RetrievePad;
        return true;
    }
    page_->MarkStepFailed(StepEntry::VerifyConnection);
    ShowTextLine(TextLine::Message, messages::Translated(messages::NotConnectedLines));
    ShowTextLine(TextLine::Hint, Translate(messages::CloseWithCancel));
    if (record_.Silent) record_.ExitCode = ExitCode::NoInternet;
    return false;
}

bool WizardCore::RetrievePadStep()
{
    ShowTextLine(TextLine::StepHeadline, Translate(messages::RetrievingPad));
    const std::string padFile = record_.RunFolder + "quilvern.xml";
    DropUnsignedPad(padFile);
    if (NamesExistingFile(padFile)) {
        record_.PadText = ReadFileText(padFile);
        RemoveFile(padFile);
        page_->MarkStepDone(StepEntry::GetPadInformation);
        record_.NextStep = Step::CompareVersions;
    } else {
        page_->MarkStepFailed(StepEntry::GetPadInformation);
        ShowTextLine(TextLine::Message, Translate(messages::PadNotAvailable));
        record_.NextStep = Step::FinishPage;
        page_->MarkStepSkipped(StepEntry::CompareVersions);
        page_->MarkStepSkipped(StepEntry::DownloadUpdate);
        page_->MarkStepSkipped(StepEntry::ViewInstructions);
        if (record_.Silent) record_.ExitCode = ExitCode::PadNotAvailable;
    }
    return true;
}

bool WizardCore::CompareVersionsStep()
{
    ShowTextLine(TextLine::StepHeadline, Translate(messages::ComparingVersions));
    bool complete = false;
    bool errorShown = false;
    try {
        complete = ReadPadFields();
    } catch (const std::exception& error) {
        // A field the wizard cannot read (a release day of "9th"): after the
        // error box the PAD file counts as lacking essential information,
        // never as a step that Next would run into the same box again.
        ShowError(error);
        if (ProcessEndRequested()) return false;
        errorShown = true;
    }
    if (!complete) {
        page_->MarkStepFailed(StepEntry::CompareVersions);
        ShowTextLine(TextLine::Message, Translate(messages::PadLacksInformation));
        record_.NextStep = Step::FinishPage;
        // A silent check ends here with its status; a run someone sees goes
        // on to the finish page at once, whose hint names the Finish (or Web
        // site) button it shows. A silent run that showed the error box keeps
        // the status it had.
        if (record_.Silent && !errorShown) {
            record_.ExitCode = ExitCode::PadIncomplete;
            return false;
        }
        return true;
    }
    page_->MarkStepDone(StepEntry::CompareVersions);
    const bool newer = IsNewerVersion(record_.Version, record_.PadVersion);
    if (DiagnosticsEnabled())
        Diagnose("versions: installed " + QuotedValue(record_.Version) + ", PAD " + QuotedValue(record_.PadVersion) +
                 ": " + (newer ? "the PAD version is newer" : "up to date"));
    if (newer) {
        ShowTextLine(TextLine::Message, messages::NewVersionAvailable(record_.AppName));
        ShowTextLine(TextLine::Hint, Translate(messages::DownloadWithNext));
        record_.NextStep = Step::DownloadUpdate;
        if (record_.Silent) page_->ShowWindow();
        return false;
    }
    ShowTextLine(TextLine::Message, messages::UpToDateMessage(record_.AppName));
    ShowTextLine(TextLine::Hint, Translate(messages::ContinueWithNext));
    record_.NextStep = Step::UpToDate;
    page_->MarkStepSkipped(StepEntry::DownloadUpdate);
    page_->MarkStepSkipped(StepEntry::ViewInstructions);
    if (record_.Silent) {
        record_.ExitCode = ExitCode::Done;
        EndProcessNow(record_.ExitCode);
    }
    return false;
}

bool WizardCore::DownloadUpdateStep()
{
    ShowTextLine(TextLine::StepHeadline, Translate(messages::DownloadingUpdate));
    ShowTextLine(TextLine::Message, messages::DownloadingFile(record_.UpdateFileName));
    // Neither "click Next" nor a "try again" hint holds while it downloads.
    page_->ClearText(TextLine::Hint);
    page_->EnableButton(Button::Next, false);
    page_->ShowProgress(true);
    bool downloaded = false;
    {
        const RunningTransfer running(*page_);
        // A name from the PAD file that is no plain file name never becomes a
        // path: the download then counts as failed.
        const bool safeName = IsSafeUpdateFileName(record_.UpdateFileName);
        if (!safeName)
            Diagnose("update file name " + QuotedValue(record_.UpdateFileName) +
                     " is no plain file name (empty, starting with \".\" or holding a path separator): not downloaded");
        downloaded = safeName &&
                     DownloadFromPadAddress(record_.DownloadUrl, record_.RunFolder + record_.UpdateFileName, true) &&
                     UpdateSignatureHolds();
        page_->ShowProgress(false);
        page_->ClearText(TextLine::ProgressDetail);
        page_->EnableButton(Button::Next, true);
    }
    if (!downloaded) {
        page_->MarkStepFailed(StepEntry::DownloadUpdate);
        ShowTextLine(TextLine::Message, messages::Translated(messages::DownloadFailedLines));
        record_.NextStep = Step::FinishPage;
        return true;
    }
    record_.SaveFolder = ChooseFolder(messages::SaveFolderPrompt(record_.UpdateFileName));
    const bool chosen = !record_.SaveFolder.empty();
    if (!chosen || !CopyUpdateFile(record_.RunFolder, record_.SaveFolder, record_.UpdateFileName)) {
        page_->MarkStepFailed(StepEntry::DownloadUpdate);
        ShowTextLine(TextLine::Message, Translate(chosen ? messages::SaveFailedAtLocation : messages::SaveFailed));
        ShowTextLine(TextLine::Hint, Translate(messages::TryAgainOrCancel));
        record_.NextStep = Step::DownloadUpdate;
        skipMessagesAfterStep_ = true;
        return record_.Silent;
    }
    page_->MarkStepDone(StepEntry::DownloadUpdate);
    record_.NextStep = Step::Instructions;
    return true;
}

bool WizardCore::InstructionsStep()
{
    ShowTextLine(TextLine::StepHeadline, Translate(messages::InstructionsHeadline));
    page_->ClearText(TextLine::Message);
    page_->ProcessMessages();
    page_->SetPageTextArea(PageTextArea::AboveMessage);
    page_->SetLinkText(LinkText::Page, "<dynamic>");
    record_.PageText = InstructionsText(record_.Remarks, record_.SaveFolder, record_.UpdateFileName, record_.AppName);
    page_->ShowPageText(true);
    page_->FillPlaceholder(LinkText::Page, 0, record_.PageText);
    page_->MarkStepDone(StepEntry::ViewInstructions);
    record_.NextStep = Step::FinishPage;
    return true;
}

bool WizardCore::UpToDateStep()
{
    ShowTextLine(TextLine::StepHeadline, messages::UpToDateHeadline(record_.AppName));
    page_->ClearText(TextLine::Message);
    page_->ProcessMessages();
    page_->SetPageTextArea(PageTextArea::AboveMessage);
    page_->SetLinkText(LinkText::Page, "<dynamic>");
    // Remarks from the settings have no place here.
    record_.PageText = ThankYouText(record_.AppName, record_.SupportEmail);
    page_->ShowPageText(true);
    page_->FillPlaceholder(LinkText::Page, 0, record_.PageText);
    record_.NextStep = Step::FinishPage;
    return true;
}

bool WizardCore::FinishStep()
{
    page_->SetButtonCaption(Button::Next, Translate(messages::FinishCaption));
    const bool hasInfoUrl = !record_.InfoUrl.empty();
    ShowTextLine(TextLine::Hint, FinishHint(record_.AppName, hasInfoUrl));
    if (hasInfoUrl) {
        page_->ShowButton(Button::Cancel, false);
        page_->ShowButton(Button::WebSite, true);
    } else {
        page_->EnableButton(Button::Cancel, false);
    }
    record_.NextStep = Step::FinishPageShown;
    return record_.Silent;
}

}  // namespace quilvern
