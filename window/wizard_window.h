#pragma once
// The wizard window: one fixed-size page with a step list, an information
// area, rich text with links, a message line and the buttons. It is the page
// the steps drive; the steps themselves and the state live outside it.
#include "steps/wizard_core.h"
#include "steps/wizard_page.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <string_view>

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

    // The controls, by role.
    QWidget* header = nullptr;        // the title and the emblem
    QWidget* stepList = nullptr;      // the five steps, left
    QWidget* mainArea = nullptr;      // information, texts and messages
    QWidget* buttonBar = nullptr;     // the buttons, at the bottom
    QFrame* headerRule = nullptr;     // the line under the header
    QFrame* stepListRule = nullptr;   // the line right of the step list
    QFrame* versionRule = nullptr;    // the line under the installed version
    QFrame* buttonBarRule = nullptr;  // the line above the button bar
    CaptionLabel* titleLine = nullptr;
    CaptionLabel* stepHeadline = nullptr;
    VectorPicture* emblem = nullptr;
    PerStepEntry<CaptionLabel*> stepEntries;
    // The marks beside the entries: none, a tick (done) or a cross (failed).
    PerStepEntry<VectorPicture*> stepMarks;
    CaptionLabel* installedVersionCaption = nullptr;
    ValueLabel* installedVersion = nullptr;
    CaptionLabel* padVersionCaption = nullptr;
    ValueLabel* padVersion = nullptr;
    CaptionLabel* releaseDateCaption = nullptr;
    ValueLabel* releaseDate = nullptr;
    CaptionLabel* fileNameCaption = nullptr;
    ValueLabel* fileName = nullptr;
    CaptionLabel* fileSizeCaption = nullptr;
    ValueLabel* fileSize = nullptr;
    CaptionLabel* webSiteCaption = nullptr;
    LinkLabel* webSiteLink = nullptr;
    CaptionLabel* changeNotesCaption = nullptr;
    ValueLabel* changeNotes = nullptr;
    LinkLabel* pageText = nullptr;  // welcome, instructions and thank-you texts
    ValueLabel* messageLine = nullptr;
    CaptionLabel* hintLine = nullptr;
    QProgressBar* downloadProgress = nullptr;  // in the hint line's place
    QPushButton* nextButton = nullptr;         // later Finish
    QPushButton* cancelButton = nullptr;
    QPushButton* webSiteButton = nullptr;  // in Cancel's place on the finish page

    // The label that shows a line of text.
    QLabel* LineLabel(TextLine line) const;

    // Gives the focus to Next (later Finish) when it can take it; called
    // whenever the steps have run.
    void FocusDefaultButton();

    // The welcome text the page text holds at start.
    static std::string WelcomeText();

    // The page the steps drive.
    void SetCaption(const std::string& caption) override;
    void ShowText(TextLine line, const SharedText& text) override;
    void ClearText(TextLine line) override;
    void ShowDate(TextLine line, const CalendarDate& date) override;
    void SetButtonCaption(Button button, const std::string& caption) override;
    void ShowButton(Button button, bool shown) override;
    void EnableButton(Button button, bool enabled) override;
    void MarkStepDone(StepEntry entry) override;
    void MarkStepFailed(StepEntry entry) override;
    void MarkStepSkipped(StepEntry entry) override;
    void SetLinkText(LinkText text, std::string markup) override;
    void FillPlaceHolder(LinkText text, int number, std::string markup) override;
    void SetPageTextArea(PageTextArea area) override;
    void ShowPageText(bool shown) override;
    void ShowProgress(bool shown) override;
    void SetProgress(int maximum, int position) override;
    void ShowStepRunning(bool running) override;
    bool CanCancel() const override;
    void ShowWindow() override;
    void CloseWindow() override;
    void ShowErrorBox(const std::string& text) override;
    std::string ChooseFolder(const std::string& prompt) override;
    void OpenAddress(const std::string& address) override;
    void ProcessMessages() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    // The colours derived from the palette, again whenever it changes.
    void UpdateColours();
    // Enter presses Next only while no other button or link has the focus;
    // only then does Next show as the default button.
    void FollowFocus(QWidget* now);
    void Apply(const RecordingPage& state);
    void OnNext();
    QPushButton* ButtonFor(Button button) const;
    LinkLabel* Links(LinkText text) const;

    QMetaObject::Connection followFocus_;
    std::unique_ptr<WizardCore> ownCore_;  // when the window runs the steps from the start
    WizardCore* core_;
    // While a transfer runs: Enter and Space do nothing, the buttons take no
    // focus (their own policies are kept here meanwhile).
    bool stepRunning_ = false;
    std::array<Qt::FocusPolicy, 3> buttonFocus_{};
};

// Sets a label's text for display; captions that grow with their text do.
void SetLabelCaption(QLabel* label, std::string_view text);

// The date in the user's short date format (the system locale's).
std::string ShortDateText(const CalendarDate& date);

}  // namespace quilvern
