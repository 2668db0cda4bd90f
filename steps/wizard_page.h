#pragma once
// What the steps do to the window, and nothing more: the steps drive this
// page, the real window implements it on its widgets, and a recording page
// stands in for it in silent runs and in tests. Everything is said by role;
// where a thing stands and what it is drawn with is the window's affair.
#include "pad/pad_fields.h"
#include "text/shared_text.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace quilvern {

// The page's lines of plain text.
enum class TextLine {
    Title,             // "Check the latest version of: …"
    StepHeadline,      // what the wizard is doing, in bold
    InstalledVersion,  // the information rows
    PadVersion,
    ReleaseDate,
    FileName,
    FileSize,
    ChangeNotes,
    Message,         // the wizard's message
    Hint,            // what to click next
    ProgressDetail,  // under the progress bar: amounts, speed, time left
};

// The texts with markup and links.
enum class LinkText {
    WebSite,  // the web site row
    Page,     // the welcome, instructions and thank-you texts
};

// Where the page text stands: over the whole main area (the welcome), or
// above the message line (instructions and thank-you).
enum class PageTextArea { Tall, AboveMessage };

enum class Button { Next, Cancel, WebSite };

// The page's check boxes: the user's choices the steps read back.
enum class Choice {
    SkipVersion,  // "Do not remind me of this version", on the page that offers the update
};

// The step list, top to bottom.
enum class StepEntry { VerifyConnection, GetPadInformation, CompareVersions, DownloadUpdate, ViewInstructions };
inline constexpr std::size_t StepEntryCount = 5;

// One item per step list entry, reached by the entry.
template <class T> class PerStepEntry {
public:
    T& operator[](StepEntry entry) { return items_[static_cast<std::size_t>(entry)]; }
    const T& operator[](StepEntry entry) const { return items_[static_cast<std::size_t>(entry)]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::array<T, StepEntryCount> items_{};
};

class WizardPage {
public:
    virtual ~WizardPage() = default;

    virtual void SetWindowTitle(const std::string& caption) = 0;  // the window's
    // Shows the line with this text; CR LF breaks it. A page that keeps the
    // text shares it (a value of a 16 MiB PAD file is never copied whole).
    virtual void ShowText(TextLine line, const SharedText& text) = 0;
    virtual void ClearText(TextLine line) = 0;
    // Shows the date in the user's short date format.
    virtual void ShowDate(TextLine line, const CalendarDate& date) = 0;

    virtual void SetButtonCaption(Button button, const std::string& caption) = 0;
    virtual void ShowButton(Button button, bool shown) = 0;
    virtual void EnableButton(Button button, bool enabled) = 0;

    // A check box shown or hidden, checked or cleared; whether it is checked
    // (what the user left it at).
    virtual void ShowChoice(Choice choice, bool shown) = 0;
    virtual void CheckChoice(Choice choice, bool checked) = 0;
    virtual bool IsChecked(Choice choice) const = 0;

    // A step of the list is done; failed; or will not be reached in this run.
    virtual void MarkStepDone(StepEntry entry) = 0;
    virtual void MarkStepFailed(StepEntry entry) = 0;
    virtual void MarkStepSkipped(StepEntry entry) = 0;

    // Replacing a text numbers its place holders anew. The markup is the
    // page's to keep.
    virtual void SetLinkText(LinkText text, std::string markup) = 0;
    virtual void FillPlaceholder(LinkText text, int number, std::string markup) = 0;
    virtual void SetPageTextArea(PageTextArea area) = 0;
    // The page text covers the information rows while shown.
    virtual void ShowPageText(bool shown) = 0;

    // The download's progress bar, in the hint line's place while shown;
    // a maximum of 0 means the size is not known (the bar shows it is busy).
    virtual void ShowProgress(bool shown) = 0;
    virtual void SetProgress(int maximum, int position) = 0;
    // A transfer runs (the PAD file, a probe, the update): the page shows it
    // is busy, and no key may press a button by accident meanwhile; only a
    // click on Cancel, or Escape, cancels.
    virtual void ShowTransferRunning(bool running) = 0;
    // Whether someone sees the page and can cancel a running transfer.
    virtual bool CanCancel() const = 0;

    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    // The standard error box (modal, titled "Quilvern").
    virtual void ShowErrorBox(const std::string& text) = 0;
    // The folder dialog with its prompt; "" when cancelled.
    virtual std::string ChooseFolder(const std::string& prompt) = 0;
    // An address, a "mailto:" address or a file, with its default handler.
    virtual void OpenAddress(const std::string& address) = 0;
    // Lets the window catch up; clicks that queued up are handled here.
    virtual void ProcessMessages() = 0;
    // Handles the window's messages as they come, for at most this long,
    // while a transfer runs on another thread.
    virtual void WaitForMessages(std::chrono::milliseconds most) = 0;
};

}  // namespace quilvern
