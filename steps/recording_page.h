#pragma once
// A page that only records what the steps show: silent runs use it until
// the window must appear (which then shows exactly this state), and tests
// drive the steps through it without a toolkit.
#include "steps/wizard_page.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quilvern {

class RecordingPage : public WizardPage {
public:
    using DateFormat = std::function<std::string(const CalendarDate&)>;

    // formatDate: how a date is written into Texts ("yyyy-mm-dd" when empty).
    explicit RecordingPage(DateFormat formatDate = {});

    struct Links {
        std::optional<std::string> Text;          // set when the text was replaced
        std::map<int, std::string> Placeholders;  // place holder contents by number
    };
    struct Progress {
        int Maximum = 0;
        int Position = 0;
    };

    // What the steps left; a thing the steps never touched has no entry.
    std::optional<std::string> WindowTitle;
    std::map<TextLine, SharedText> Texts;  // a cleared line holds ""
    // Lines that show a date, so that a window shown later writes it in its
    // own format.
    std::map<TextLine, CalendarDate> Dates;
    std::map<Button, std::string> ButtonCaptions;
    std::map<Button, bool> ButtonsShown;
    std::map<Button, bool> ButtonsEnabled;
    std::map<Choice, bool> ChoicesShown;
    std::map<Choice, bool> ChoicesChecked;  // a test's click sets it too
    std::set<StepEntry> StepsDone;
    std::set<StepEntry> StepsFailed;  // until done on a later try
    std::set<StepEntry> StepsSkipped;
    std::map<LinkText, Links> LinkTexts;
    std::optional<PageTextArea> PageArea;
    std::optional<bool> PageTextShown;
    std::optional<bool> ProgressShown;
    std::vector<Progress> ProgressReports;  // in order; the last is what the bar shows
    std::vector<bool> TransferRunning;      // each report of a running transfer, in order
    // Nobody sees a recording page, so nobody can cancel, unless a test says so.
    bool Cancellable = false;
    bool WindowShown = false;
    bool WindowClosed = false;
    std::vector<std::string> ErrorBoxes;
    std::vector<std::string> Opened;
    std::vector<std::string> Prompts;  // of the folder dialog
    int MessagesProcessed = 0;

    // Scripted answers of the folder dialog, in order; "" once used up.
    std::vector<std::string> FolderAnswers;
    // What happens while messages are processed (a test's click, say).
    std::function<void()> OnProcessMessages;
    // Called once the window was asked to show (after recording it).
    std::function<void()> OnShowWindow;
    // Called with an error box's text (after recording it).
    std::function<void(const std::string& text)> OnErrorBox;

    // The text of a line, "" when never set.
    std::string Text(TextLine line) const;
    // The caption of a button, "" when never set.
    std::string ButtonCaption(Button button) const;
    // The shown text of a text with links: its markup with the place holders filled.
    std::string LinksShown(LinkText text) const;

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

private:
    DateFormat formatDate_;
};

}  // namespace quilvern
