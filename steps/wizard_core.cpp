// The wizard's steps: what each shows, what it runs, where it goes next and
// whether the driver goes on at once (true) or waits for the user (false).
#include "steps/wizard_core.h"

#include "build_settings.h"
#include "files/chosen_folder.h"
#include "files/existing_file.h"
#include "files/read_file_text.h"
#include "files/regular_file.h"
#include "files/replacing_file.h"
#include "files/user_store.h"
#include "files/run_folder.h"
#include "messages/error_message.h"
#include "messages/wizard_messages.h"
#include "pad/pad_fields.h"
#include "pad/update_file_name.h"
#include "settings/settings_intake.h"
#include "steps/diagnostics.h"
#include "steps/download_beside_page.h"
#include "steps/information_rows.h"
#include "steps/page_texts.h"
#include "steps/process_end.h"
#include "steps/progress_scale.h"
#include "steps/signature_rules.h"
#include "steps/signed_files.h"
#include "steps/skipped_version.h"
#include "steps/run_folder_check.h"
#include "text/hidden_characters.h"
#include "text/quoted_text.h"
#include "text/translation.h"
#include "text/whole_message_error.h"
#include "transfer/address_policy.h"
#include "transfer/connection_check.h"
#include "transfer/kept_answer.h"
#include "transfer/shown_address.h"
#include "transfer/transfer_limits.h"
#include "transfer/update_copy.h"
#include "trust/signature_file.h"
#include "version/version_compare.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace quilvern {

namespace {

// The error_code overload does not throw: a file that is already gone or cannot be removed is
// passed over in silence, so a cleanup never turns into an error box.
void RemoveFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// The core keeps a pointer and does not own the page: the page must outlive the core or be
// replaced with SetPage first.
WizardCore::WizardCore(WizardPage& page, StartInfo start) : page_(&page), start_(std::move(start)) {}

void WizardCore::ShowError(const std::exception& error)
{
    // The window appears with the error, also in silent mode; unless the
    // step goes on by itself, it runs again on the next Next.
    page_->ShowWindow();
    page_->ShowErrorBox(ErrorBoxText(MessageOf(error)));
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

// InfoUrl comes from ReadPadFields, and FinishStep shows the web site button only when it is not
// empty. The window closes even when OpenPadAddress declines the address.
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
    RememberSkipChoice();
    page_->CloseWindow();
}

void WizardCore::OnWindowClosing()
{
    RememberSkipChoice();
}

void WizardCore::RememberSkipChoice()
{
    if (!skipChoiceOffered_) return;
    skipChoiceOffered_ = false;
    const bool skip = page_->IsChecked(Choice::SkipVersion);
    // Left unchecked, a version skipped before is offered again next time.
    if (!skip && !skippedBefore_) return;
    const std::string problem = RememberSkippedVersion(record_.PadFile, skip ? record_.PadVersion : "");
    if (DiagnosticsEnabled())
        Diagnose(
            (skip ? "version " + QuotedValue(record_.PadVersion) + " skipped" : std::string("no version skipped")) +
            " for " + QuotedValue(record_.PadFile) + (problem.empty() ? "" : ": not kept (" + problem + ")"));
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

// Control goes from here to the free function of the same name, which calls back into RunStep and
// CloseWindow of this object until a step asks to wait.
void WizardCore::AdvanceWizard()
{
    // A second driver inside a running step would run the steps twice.
    if (driving_) return;
    driving_ = true;
    // The destructor clears the flag also when a step throws. Without it, driving_ would stay true
    // after the first error, and the Next click that should repeat the step would be ignored.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{driving_};
    // The qualified name is needed: a plain AdvanceWizard would find the member, which takes no
    // arguments.
    quilvern::AdvanceWizard(*this, record_);
}

void WizardCore::CloseWindow()
{
    page_->CloseWindow();
}

// Because an empty text leaves the old line standing, steps that want a line blank call
// page_->ClearText. Processing messages here can run handlers such as OnCancel in the middle of a
// step, so Cancelled may have changed when this returns.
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
    record_.DownloadAddresses.clear();
    for (const DownloadAddress& address : DownloadAddresses(fields))
        record_.DownloadAddresses.emplace_back(address.Element, address.Address);

    // A name with hidden characters is never saved, but shown it would read as another.
    ShowTextLine(TextLine::FileName, HiddenCharactersEscaped(record_.UpdateFileName));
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
                                            bool withProgress, AddressUse use, std::uint64_t maxBytes,
                                            std::vector<std::string> headers)
{
    if (NamesExistingFile(destination)) RemoveFile(destination);
    page_->ProcessMessages();
    DownloadRequest request;
    request.Address = address;
    request.Destination = destination.empty() ? record_.RunFolder + "quilvern.tmp" : destination;
    request.Use = use;
    request.MaxBytes = maxBytes;
    request.Headers = std::move(headers);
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
    // A failed download leaves no file under either name. A page someone
    // sees keeps answering while the transfer waits for its server.
    DownloadResult result = page_->CanCancel() ? DownloadBesidePage(request, *page_) : DownloadToFile(request);
    // A Cancel the page took after the transfer's last report, while its
    // thread ended, cancels it all the same.
    if (result && record_.Cancelled) result.Why = DownloadResult::Reason::Cancelled;
    if (DiagnosticsEnabled())
        Diagnose("fetched " + QuotedValue(address) + " into " + QuotedValue(request.Destination) + ": " +
                 result.Describe());
    return result;
}

DownloadResult WizardCore::DownloadKept(const std::string& address, const std::string& destination,
                                        std::string_view kind, std::uint64_t maxBytes)
{
    constexpr AddressUse use = AddressUse::DownloadFromSettings;
    if (IsLocalPath(address)) return DownloadWithPage(address, destination, false, use, maxBytes);
    const std::string folder = UserStoreFolder(UserStore::Cache);
    std::string why = "no cache folder";
    const std::optional<KeptAnswer> kept =
        folder.empty() ? std::nullopt : ReadKeptAnswer(folder, kind, address, maxBytes, why);
    if (!kept && DiagnosticsEnabled()) Diagnose("no kept answer of " + QuotedValue(address) + ": " + why);
    DownloadResult result = DownloadWithPage(address, destination, false, use, maxBytes,
                                             kept ? ConditionalHeaders(*kept) : std::vector<std::string>());
    if (kept && IsNotModified(result)) {
        // Read from here on exactly as if it had just been downloaded.
        ReplacingFile file;
        if (!file.CreateIn(record_.RunFolder) || !file.Write(kept->Body.data(), kept->Body.size()) ||
            !file.Commit(destination, false)) {
            result.Why = DownloadResult::Reason::WriteFailed;
            return result;
        }
        result.Why = DownloadResult::Reason::Done;
        if (DiagnosticsEnabled())
            Diagnose(QuotedValue(address) + " not modified: the kept copy of " + std::to_string(kept->Body.size()) +
                     " bytes is used");
        return result;
    }
    if (!result || folder.empty() || (result.ETag.empty() && result.LastModified.empty())) return result;
    FileRead read = ReadWholeRegularFile(destination, static_cast<std::size_t>(maxBytes));
    if (read.Error != FileReadError::None) return result;
    const std::string notKept =
        WriteKeptAnswer(folder, kind, address, {result.ETag, result.LastModified, std::move(read.Text)});
    // A read-only or full cache costs the next check its shortcut, nothing more.
    if (!notKept.empty() && DiagnosticsEnabled())
        Diagnose("the answer of " + QuotedValue(address) + " is not kept: " + notKept);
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

bool WizardCore::VerifyConnection(bool& writeFailed, std::string& localFailure)
{
    const RunningTransfer running(*page_);
    // The PAD address comes from the user's settings; the probes are the build's.
    writeFailed = false;
    localFailure.clear();
    auto download = [this, &writeFailed, &localFailure](const std::string& address, const std::string& destination) {
        // A file that cannot be written, or a failure of this machine's own,
        // says nothing about the connection: no probe is asked then; nor
        // once the user has cancelled.
        if (writeFailed || !localFailure.empty() || record_.Cancelled) return false;
        // The PAD file is asked for only if it changed since the last check.
        const DownloadResult result =
            address == record_.PadFile && !destination.empty()
                ? DownloadKept(address, destination, "pad-answer", MaxPadFileBytes)
                : DownloadWithPage(address, destination, false, AddressUse::DownloadFromSettings, MaxPadFileBytes);
        writeFailed = result.Why == DownloadResult::Reason::WriteFailed;
        if (result.Why == DownloadResult::Reason::LocalFailure) localFailure = result.Detail;
        return static_cast<bool>(result);
    };
    return CheckConnection(download, record_.PadFile, record_.RunFolder, build::ProbeUrl1, build::ProbeUrl2);
}

bool WizardCore::SignatureHolds(const std::string& address, const std::string& file, const std::string& fileName,
                                AddressUse use, const SignatureRule& refusal)
{
    if (record_.PublicKey.empty()) return true;
    // The signature comes the way the file it signs came.
    auto download = [this, use](const std::string& from, const std::string& to) {
        // The PAD file's signature is kept beside its answer; it is checked
        // again on every run all the same.
        if (use == AddressUse::DownloadFromSettings)
            return static_cast<bool>(DownloadKept(from, to, "pad-signature-answer", MaxSignatureFileBytes));
        return static_cast<bool>(DownloadWithPage(from, to, false, use, MaxSignatureFileBytes));
    };
    const LegacySignatures legacy = record_.LegacySignatures ? LegacySignatures::Allowed : LegacySignatures::Refused;
    const VerifyResult result = CheckSignatureOf(download, record_.PublicKey, address, file, fileName, legacy);
    // Cancel pressed meanwhile: nothing more happens with the file.
    if (!result || record_.Cancelled) return false;
    const std::string refused = refusal(result);
    if (refused.empty()) return true;
    Diagnose("signature of " + QuotedValue(address) + " refused: " + refused);
    return false;
}

namespace {

constexpr std::string_view PadSignatureTimeKind = "pad-signature-time";

}  // namespace

std::string WizardCore::PadSignatureRefusedOrKept(const VerifyResult& result)
{
    const std::string store = UserStoreFolder(UserStore::State);
    const UserEntry seen = ReadUserEntry(store, PadSignatureTimeKind, record_.PadFile, 32);
    const std::optional<std::int64_t> newestSeen =
        seen.Found ? SignatureTime("timestamp:" + seen.Content) : std::nullopt;
    if (!seen.Found && DiagnosticsEnabled()) Diagnose("no PAD signature time kept for this address: " + seen.Why);
    PadSignatureFacts facts;
    facts.TrustedComment = result.TrustedComment;
    facts.PadAddress = record_.PadFile;
    facts.MaxAgeDays = record_.MaxSignatureAgeDays;
    facts.Now = static_cast<std::int64_t>(std::time(nullptr));
    facts.NewestSeen = newestSeen;
    std::string refused = PadSignatureRefusal(facts);
    if (!refused.empty()) return refused;
    // The newest time verified is kept, so that an older signed PAD file is
    // never taken again.
    const auto time = SignatureTime(result.TrustedComment);
    if (time && (!newestSeen || *time > *newestSeen)) {
        const std::string problem = WriteUserEntry(store, PadSignatureTimeKind, record_.PadFile, std::to_string(*time));
        if (!problem.empty()) Diagnose("the PAD signature time cannot be kept: " + problem);
    }
    return {};
}

void WizardCore::DropUnsignedPad(const std::string& padFile)
{
    if (record_.PublicKey.empty() || !NamesExistingFile(padFile)) return;
    // Fetching the signature is a transfer like the others: no key cancels it.
    const RunningTransfer running(*page_);
    if (!SignatureHolds(record_.PadFile, padFile, {}, AddressUse::DownloadFromSettings,
                        [this](const VerifyResult& result) { return PadSignatureRefusedOrKept(result); }))
        RemoveFile(padFile);
}

void WizardCore::TakeServedName(const DownloadResult& result)
{
    if (!NamesNoFile(record_.UpdateFileName)) return;
    const std::string served = ServedFileName(result.ContentDisposition, result.FinalAddress);
    if (served.empty() || served == record_.UpdateFileName) return;
    // The server's name is outside text as much as the PAD file's.
    if (!IsSafeUpdateFileName(served)) {
        if (DiagnosticsEnabled())
            Diagnose("the server names the update " + QuotedValue(served) + ", no plain file name: it stays " +
                     QuotedValue(record_.UpdateFileName));
        return;
    }
    std::error_code error;
    std::filesystem::rename(record_.RunFolder + record_.UpdateFileName, record_.RunFolder + served, error);
    if (error) {
        if (DiagnosticsEnabled())
            Diagnose("the update cannot be named " + QuotedValue(served) + " (" + error.message() + "): it stays " +
                     QuotedValue(record_.UpdateFileName));
        return;
    }
    if (DiagnosticsEnabled())
        Diagnose("the server names the update " + QuotedValue(served) + ": saved under that name instead of " +
                 QuotedValue(record_.UpdateFileName));
    record_.UpdateFileName = served;
}

bool WizardCore::UpdateSignatureHolds(const std::string& address)
{
    const std::string update = record_.RunFolder + record_.UpdateFileName;
    if (SignatureHolds(address, update, record_.UpdateFileName, AddressUse::DownloadFromPad,
                       [this](const VerifyResult& result) {
                           return UpdateSignatureRefusal(result.TrustedComment, record_.PadVersion);
                       }))
        return true;
    RemoveFile(update);
    return false;
}

bool WizardCore::DownloadUpdateFromMirrors()
{
    // Each address is saved under the name the versions page showed, until
    // its server names the file otherwise.
    const std::string addressName = record_.UpdateFileName;
    const std::string update = record_.RunFolder + addressName;
    const auto& addresses = record_.DownloadAddresses;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto& [element, address] = addresses[i];
        record_.UpdateFileName = addressName;
        // The bar stands where the hint would: the address goes under the
        // message's first line.
        ShowTextLine(TextLine::Message, messages::DownloadingFile(HiddenCharactersEscaped(addressName)) + "\r\n" +
                                            messages::DownloadingFrom(ShownAddress(address)));
        const DownloadResult result = DownloadWithPage(address, update, true, AddressUse::DownloadFromPad, 0);
        if (result) TakeServedName(result);
        // The signature is fetched from beside the address that served the
        // file: each mirror vouches for its own copy.
        const bool holds = result && UpdateSignatureHolds(address);
        if (holds) return true;
        // Nothing another address could change: the user's Cancel, or a
        // file this machine cannot write.
        const bool last = record_.Cancelled || result.Why == DownloadResult::Reason::Cancelled ||
                          result.Why == DownloadResult::Reason::WriteFailed || i + 1 == addresses.size();
        if (DiagnosticsEnabled())
            Diagnose("download " + std::to_string(i + 1) + " of " + std::to_string(addresses.size()) + " from " +
                     element + " " + QuotedValue(address) + " failed (" +
                     (result ? std::string("its signature does not hold") : result.Describe()) + ")" +
                     (last ? "" : ": trying " + addresses[i + 1].first));
        if (last) break;
    }
    record_.UpdateFileName = addressName;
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
                 ", LegacySignatures=" + (record_.LegacySignatures ? "1" : "0") + " (" + origins.LegacySignatures +
                 "), MaxSignatureAge=" + std::to_string(record_.MaxSignatureAgeDays) + " (" + origins.MaxSignatureAge +
                 ")" + (complete ? "" : ": incomplete, nothing to check"));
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
    std::string localFailure;
    bool connected = VerifyConnection(writeFailed, localFailure);
    // A full or read-only temporary folder is no missing connection: the
    // run moves on to the next parent folder, or stops as without one.
    while (!connected && writeFailed) {
        if (!MoveToNextRunFolder(record_)) return false;
        connected = VerifyConnection(writeFailed, localFailure);
    }
    // Nor is a failure of this machine's own (open files, memory, file
    // size, no libcurl), which any folder and server would meet alike: an
    // error, with its reason.
    if (!connected && !localFailure.empty()) throw std::runtime_error(messages::LocalFailureStopped(localFailure));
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
        const SkippedVersion skipped = ReadSkippedVersion(record_.PadFile);
        skippedBefore_ = skipped.Found && skipped.Version == record_.PadVersion;
        if (DiagnosticsEnabled())
            Diagnose("skipped version for " + QuotedValue(record_.PadFile) + ": " +
                     (skipped.Found ? QuotedValue(skipped.Version) : "none (" + skipped.Why + ")") +
                     (skippedBefore_ && record_.Silent ? ": this version was skipped, nothing is shown" : ""));
    }
    // A silent check ends as if up to date on the version the user skipped;
    // asked in person, the wizard always offers it, the box checked.
    if (newer && !(record_.Silent && skippedBefore_)) {
        ShowTextLine(TextLine::Message, messages::NewVersionAvailable(record_.AppName));
        ShowTextLine(TextLine::Hint, Translate(messages::DownloadWithNext));
        page_->CheckChoice(Choice::SkipVersion, skippedBefore_);
        page_->ShowChoice(Choice::SkipVersion, true);
        skipChoiceOffered_ = true;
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
    // Next chose the update: the box belongs to the offer alone.
    skipChoiceOffered_ = false;
    page_->ShowChoice(Choice::SkipVersion, false);
    ShowTextLine(TextLine::StepHeadline, Translate(messages::DownloadingUpdate));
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
                     " is no plain file name (empty, starting with \".\", holding a path separator, a control, "
                     "a bidi or a zero-width character): not downloaded");
        downloaded = safeName && DownloadUpdateFromMirrors();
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
    // Held from here on: whatever becomes of the path while the copy runs,
    // the update lands in the folder chosen, which the page then names.
    const FileDescriptor saveFolder = chosen ? OpenChosenFolder(record_.SaveFolder) : FileDescriptor();
    if (!chosen || !saveFolder.Valid() ||
        !CopyUpdateFile(record_.RunFolder, saveFolder.Get(), record_.UpdateFileName)) {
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
