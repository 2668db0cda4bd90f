#pragma once
// The wizard's steps 0 to 8 and the handlers around them, free of any
// toolkit: they decide, and tell a WizardPage what to show. The state lives
// in the run record the core owns.
#include "steps/progress_detail.h"
#include "steps/run_record.h"
#include "steps/step_driver.h"
#include "steps/transfer_rate.h"
#include "steps/wizard_page.h"
#include "transfer/download.h"
#include "transfer/transfer_limits.h"
#include "trust/verify_result.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilvern {

// What the program is started with.
struct StartInfo {
    std::string OwnExecutable;            // the wizard's full path
    std::vector<std::string> Parameters;  // the command line without the program name
};

class WizardCore : public WizardSteps {
public:
    WizardCore(WizardPage& page, StartInfo start);

    // The page the steps drive from now on (the real window once it exists).
    void SetPage(WizardPage& page) { page_ = &page; }
    // Shorter transfer limits, for tests of a server that stalls.
    void SetTransferBounds(const TransferBounds& bounds) { bounds_ = bounds; }
    // How the user writes numbers, for the line under the progress bar.
    void SetNumberFormat(NumberFormat format) { numberFormat_ = std::move(format); }

    // What the run knows so far.
    RunRecord& Record() { return record_; }
    const RunRecord& Record() const { return record_; }

    // Finds the temporary folder and runs the first steps; an error that
    // leaves them shows the window with the error box.
    void Start();
    void OnWebSite();
    void OnNext();  // Next, later Finish
    void OnCancel();
    // The window is closing (Cancel, Finish, or the window manager's close
    // button): a version the user asked to skip is remembered then.
    void OnWindowClosing();
    // A link of either text with links was clicked.
    void OnLinkClicked(LinkText sender, const std::string& linkText);

    // The driver; a call while it runs (a Next click delivered while a step
    // processes messages) is ignored.
    void AdvanceWizard();
    bool RunStep(Step step) override;
    void CloseWindow() override;

    // Shows a line of text and lets the window catch up; an empty text
    // changes nothing.
    void ShowTextLine(TextLine line, const SharedText& text);
    // Opens an address with the system's default handler; "" does nothing.
    void OpenAddress(const std::string& address);

    bool ReadPadFields();
    bool DownloadFromPadAddress(const std::string& address, const std::string& destination, bool withProgress);
    // True asks the download to stop (the user pressed Cancel). The bar
    // hears of the progress at most four times a second and the line under
    // it twice, each also at the end: the handler is called far more often,
    // and each change is an event for assistive technology.
    bool ShowProgressAndAskCancel(std::uint64_t progress, std::uint64_t progressMax);
    std::string ChooseFolder(const std::string& prompt);

private:
    // withProgress: the bar follows the download. Without it, a transfer the
    // page can cancel still lets the window process messages and stops on
    // Cancel; one nobody can cancel has a bound on its whole time.
    DownloadResult DownloadWithPage(const std::string& address, const std::string& destination, bool withProgress,
                                    AddressUse use, std::uint64_t maxBytes, std::vector<std::string> headers = {});
    // A file from the user's settings' address (the PAD file, its
    // signature) asked for only if it changed since the answer kept in the
    // user's cache under kind; a "not modified" puts the kept copy at
    // destination. A new answer with a validator is kept for the next run.
    DownloadResult DownloadKept(const std::string& address, const std::string& destination, std::string_view kind,
                                std::uint64_t maxBytes);
    // Shows that a transfer runs for as long as it lives.
    class RunningTransfer;
    // writeFailed: a file of the check could not be written here.
    // writeFailed: the run folder took no file; localFailure: why a download
    // failed on this machine itself ("" when none did).
    bool VerifyConnection(bool& writeFailed, std::string& localFailure);
    // Without a key in the settings, true; with one, whether the author's
    // signature beside address vouches for file (and names fileName when
    // that is not empty), fetched under the rules of use.
    // refusal: why a genuine signature is still refused by what its trusted
    // comment says, "" when it is taken.
    using SignatureRule = std::function<std::string(const VerifyResult& result)>;
    bool SignatureHolds(const std::string& address, const std::string& file, const std::string& fileName,
                        AddressUse use, const SignatureRule& refusal);
    // The PAD signature's rules (PadSignatureRefusal) against the newest
    // signature time kept for the address; a newer time taken is kept.
    std::string PadSignatureRefusedOrKept(const VerifyResult& result);
    // A downloaded PAD file whose signature fails is removed unread.
    void DropUnsignedPad(const std::string& padFile);
    // Where the address's name says nothing of the file, the name the
    // server gave it (Content-Disposition, or where the redirects ended),
    // when that is a plain file name: the downloaded file is renamed.
    void TakeServedName(const DownloadResult& result);
    // The update downloaded from address, removed when its signature fails.
    bool UpdateSignatureHolds(const std::string& address);
    // The update from the first of the PAD file's addresses that serves it
    // whole (and, with a key, signed); a Cancel ends the sequence.
    bool DownloadUpdateFromMirrors();
    // On the page that offers the update: whether the version is skipped
    // from now on, as the user left the box; once per offer.
    void RememberSkipChoice();
    void ShowError(const std::exception& error);
    // An address from the PAD file, opened when it may be (with "http://"
    // where it starts with a host name).
    void OpenPadAddress(const std::string& address);

    bool SettingsIntakeStep();
    bool WelcomeStep();
    bool VerifyConnectionStep();
    bool RetrievePadStep();
    bool CompareVersionsStep();
    bool DownloadUpdateStep();
    bool InstructionsStep();
    bool UpToDateStep();
    bool FinishStep();

    WizardPage* page_;
    StartInfo start_;
    RunRecord record_;
    TransferBounds bounds_;
    // Set by a step that asks not to process messages after it.
    bool skipMessagesAfterStep_ = false;
    // True while the driver runs its steps.
    bool driving_ = false;
    // The page offers the update with its "do not remind me" box; the
    // version offered was skipped before.
    bool skipChoiceOffered_ = false;
    bool skippedBefore_ = false;
    NumberFormat numberFormat_;
    TransferRate rate_;
    UpdatePacing barPacing_{std::chrono::milliseconds(250)};
    UpdatePacing detailPacing_{std::chrono::milliseconds(500)};
};

}  // namespace quilvern
