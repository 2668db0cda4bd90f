#pragma once
// A page that only records what the steps show: silent runs use it until
// the window must appear (which then shows exactly this state), and tests
// drive the steps through it without a toolkit.
#include "steps/wizard_page.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

class RecordingPage : public WizardPage {
public:
    using DateFormat = std::function<std::string(const CalendarDate&)>;

    // formatDate: how ShortDate writes a date ("yyyy-mm-dd" when empty).
    explicit RecordingPage(DateFormat formatDate = {});

    struct RichText {
        std::optional<std::string> Text;     // set when the text was replaced
        std::map<int, std::string> Dynamic;  // place holder contents by number
        std::optional<int> Height;
    };
    struct Progress {
        int Maximum = 0;
        int Position = 0;
    };

    // What the steps left; a control the steps never touched has no entry.
    std::optional<std::string> Caption;
    std::map<Control, std::string> Texts;  // labels and button captions
    // Labels whose text is a date the steps had written by ShortDate, so
    // that a window shown later writes it in its own format.
    std::map<Control, CalendarDate> Dates;
    std::map<Control, bool> Visible;
    std::map<Control, bool> Enabled;
    std::set<int> Marks;
    std::map<Control, RichText> Rich;
    std::vector<Progress> ProgressReports;  // in order; the last is what the bar shows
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

    // The text of a label or button, "" when never set.
    std::string Text(Control control) const;
    // The shown text of a rich label: its text with the place holders filled.
    std::string RichShown(Control label) const;

    void SetCaption(const std::string& caption) override;
    void SetLabelText(Control label, const std::string& text) override;
    void SetButtonCaption(Control button, const std::string& caption) override;
    void SetVisible(Control control, bool visible) override;
    void SetEnabled(Control control, bool enabled) override;
    void MarkStep(int entry) override;
    void SetRichText(Control label, const std::string& markup) override;
    void SetRichHeight(Control label, int height) override;
    void UpdateDynamicTag(Control label, int number, const std::string& markup) override;
    void SetProgress(int maximum, int position) override;
    std::string ShortDate(const CalendarDate& date) override;
    void ShowWindow() override;
    void CloseWindow() override;
    void ShowErrorBox(const std::string& text) override;
    std::string ChooseFolder(const std::string& prompt) override;
    void OpenAddress(const std::string& address) override;
    void ProcessMessages() override;

private:
    DateFormat formatDate_;
    std::optional<std::pair<CalendarDate, std::string>> lastDate_;  // written, not yet shown
};
