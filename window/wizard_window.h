#pragma once
// The wizard window: one fixed-size page with a step list, an information
// area, rich text with links, a message line and the buttons. It is the page
// the steps drive; the steps themselves and the state live outside it.
#include "steps/wizard_core.h"
#include "steps/wizard_page.h"
#include "steps/information_rows.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quilvern {

class CaptionLabel;
class LinkLabel;
class RecordingPage;
class ValueLabel;
class VectorPicture;

class WizardWindow : public QWidget, public WizardPage {
    Q_OBJECT
public:
    // Builds the controls, then starts the steps before the window is first shown.
    explicit WizardWindow(StartInfo start, QWidget* parent = nullptr);
    // Builds the controls and shows the state the steps left on a recording
    // page; the steps then go on from there on this window.
    WizardWindow(WizardCore& core, const RecordingPage& state, QWidget* parent = nullptr);
    ~WizardWindow() override;

    // The steps this window shows.
    WizardCore& Core() { return *core_; }

    // The controls, by role (for tests and assistive technology checks;
    // the steps reach them only through the page).
    QWidget* Header() const { return header_; }             // the title and the emblem
    QWidget* StepList() const { return stepList_; }         // the five steps, left
    QWidget* MainArea() const { return mainArea_; }         // information, texts and messages
    QWidget* ButtonBar() const { return buttonBar_; }       // the buttons, at the bottom
    QFrame* StepListRule() const { return stepListRule_; }  // the line right of the step list
    VectorPicture* Emblem() const { return emblem_; }
    CaptionLabel* StepEntryLabel(StepEntry entry) const { return stepEntries_[entry]; }
    // The mark beside an entry: none, a tick (done) or a cross (failed).
    VectorPicture* StepMark(StepEntry entry) const { return stepMarks_[entry]; }
    // The label that shows a line of text.
    QLabel* LineLabel(TextLine line) const;
    // The same for the lines that grow with their text (title, headline,
    // hint, the line under the progress bar), and for the value rows and the message line; null for others.
    CaptionLabel* CaptionLine(TextLine line) const;
    ValueLabel* ValueLine(TextLine line) const;
    // The caption beside an information row.
    CaptionLabel* RowCaption(TextLine line) const;
    CaptionLabel* RowCaption(LinkText text) const;
    LinkLabel* Links(LinkText text) const;  // the web site row, the page text
    QPushButton* ButtonFor(Button button) const;
    QCheckBox* ChoiceBox(Choice choice) const;                       // left of the buttons while shown
    QProgressBar* ProgressBar() const { return downloadProgress_; }  // in the hint line's place

    // Gives the focus to Next (later Finish) when it can take it; called
    // whenever the steps have run.
    void FocusDefaultButton();

    // The welcome text the page text holds at start.
    static std::string WelcomeText();

    // The page the steps drive.
    void SetWindowTitle(const std::string& caption) override;
    void ShowText(TextLine line, const SharedText& text) override;
    void ClearText(TextLine line) override;
    void ShowDate(TextLine line, const CalendarDate& date) override;
    void SetButtonCaption(Button button, const std::string& caption) override;
    void ShowButton(Button button, bool shown) override;
    void EnableButton(Button button, bool enabled) override;
    void ShowChoice(Choice choice, bool shown) override;
    void CheckChoice(Choice choice, bool checked) override;
    bool IsChecked(Choice choice) const override;
    void MarkStepDone(StepEntry entry) override;
    void MarkStepFailed(StepEntry entry) override;
    void MarkStepSkipped(StepEntry entry) override;
    void SetLinkText(LinkText text, std::string markup) override;
    void FillPlaceholder(LinkText text, int number, std::string markup) override;
    void SetPageTextArea(PageTextArea area) override;
    void ShowPageText(bool shown) override;
    void ShowProgress(bool shown) override;
    void SetProgress(int maximum, int position) override;
    void ShowTransferRunning(bool running) override;
    bool CanCancel() const override;
    void ShowWindow() override;
    void CloseWindow() override;
    void ShowErrorBox(const std::string& text) override;
    std::string ChooseFolder(const std::string& prompt) override;
    void OpenAddress(const std::string& address) override;
    void ProcessMessages() override;
    void WaitForMessages(std::chrono::milliseconds most) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The information rows' widgets, in the order of InformationRows.
    struct RowControls {
        CaptionLabel* Caption = nullptr;
        QWidget* Value = nullptr;  // a ValueLabel, or a LinkLabel for a link
    };

    void BuildControls();
    void SetUpWindow();
    void BuildHeader();
    void BuildStepList();
    void BuildInformationRows();
    ValueLabel* MakeRowValue(const InformationRow& row);
    void BuildPageText();
    void BuildMessageLines();
    void BuildButtonBar();
    void BuildSkipVersionBox();
    void ConnectControls();
    // The bar shown or hidden, the hint hidden beneath it or shown again.
    void ShowBar(bool shown);
    // The page's status as the buttons' (and the window's) description;
    // `changed` (may be null) is the control whose text changed.
    void AnnounceStatus(QWidget* changed);
    // A row the page text lies over is hidden, so that it takes no focus.
    void KeepCoveredFromFocus();
    // A row that scrolls reaches down to the message, a third of a line
    // above its first line (a short message leaves more room).
    void FitScrollingRows();
    // The colours derived from the palette, again whenever it changes.
    void UpdateColours();
    // Enter presses Next only while no other button or link has the focus;
    // only then does Next show as the default button.
    void FollowFocus(QWidget* now);
    void Apply(const RecordingPage& state);
    void OnNext();
    // The row of a text line or of a link text; null when it has none.
    const RowControls* RowOf(TextLine line) const;
    const RowControls* RowOf(LinkText text) const;

    QWidget* header_ = nullptr;
    QWidget* stepList_ = nullptr;
    QWidget* mainArea_ = nullptr;
    QWidget* buttonBar_ = nullptr;
    QFrame* stepListRule_ = nullptr;
    CaptionLabel* titleLine_ = nullptr;
    CaptionLabel* stepHeadline_ = nullptr;
    VectorPicture* emblem_ = nullptr;
    PerStepEntry<CaptionLabel*> stepEntries_;
    PerStepEntry<VectorPicture*> stepMarks_;
    std::array<RowControls, InformationRowCount> rows_{};
    LinkLabel* pageText_ = nullptr;  // welcome, instructions and thank-you texts
    ValueLabel* messageLine_ = nullptr;
    CaptionLabel* hintLine_ = nullptr;
    QProgressBar* downloadProgress_ = nullptr;
    CaptionLabel* progressDetail_ = nullptr;  // under the bar: amounts, speed, time left
    bool progressShown_ = false;              // the steps asked for the bar (a download)
    QPushButton* nextButton_ = nullptr;       // later Finish
    QPushButton* cancelButton_ = nullptr;
    QPushButton* webSiteButton_ = nullptr;  // in Cancel's place on the finish page
    QCheckBox* skipVersionBox_ = nullptr;   // "Do not remind me of this version"

    QMetaObject::Connection followFocus_;
    std::unique_ptr<WizardCore> ownCore_;  // when the window runs the steps from the start
    WizardCore* core_;
    // While a transfer runs: Enter and Space do nothing, the buttons take no
    // focus (their own policies are kept here meanwhile).
    bool stepRunning_ = false;
    std::array<Qt::FocusPolicy, 3> buttonFocus_{};
};

// Sets a label's text for display; captions that grow with their text do.
void SetLabelText(QLabel* label, std::string_view text);

// The date in the user's short date format (the system locale's).
std::string ShortDateText(const CalendarDate& date);

}  // namespace quilvern
