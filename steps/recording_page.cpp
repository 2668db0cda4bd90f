/*
 * Stores what the steps report in public members and hands it back through a few readers. State
 * such as texts, captions and marks is overwritten by key, while progress, error boxes, prompts
 * and opened addresses are appended in call order. The optional hooks run after their call has
 * been recorded, so a hook sees the new state and can change the page itself.
 */
#include "steps/recording_page.h"

#include <thread>
#include <utility>

namespace quilvern {

RecordingPage::RecordingPage(DateFormat formatDate) : formatDate_(std::move(formatDate))
{
    // ShowDate calls the format unchecked, and an empty std::function would throw there.
    if (!formatDate_) formatDate_ = IsoDateText;
}

std::string RecordingPage::Text(TextLine line) const
{
    const auto it = Texts.find(line);
    return it == Texts.end() ? std::string() : std::string(it->second.View());
}

std::string RecordingPage::ButtonCaption(Button button) const
{
    const auto it = ButtonCaptions.find(button);
    return it == ButtonCaptions.end() ? std::string() : it->second;
}

std::string RecordingPage::LinksShown(LinkText text) const
{
    const auto it = LinkTexts.find(text);
    if (it == LinkTexts.end()) return {};
    const Links& links = it->second;
    // A text that was never replaced gives "" here, even if place holders were filled for it.
    std::string shown = links.Text.value_or("");
    // Place holders in order of appearance; markup is left as it is.
    const std::string tag = "<dynamic>";
    // For "a <dynamic> b <dynamic>" with only number 0 filled, as "X", the result is "a X b ": a
    // number without content removes its tag.
    std::size_t at = 0;
    for (int number = 0;; ++number) {
        at = shown.find(tag, at);
        if (at == std::string::npos) break;
        const auto content = links.Placeholders.find(number);
        const std::string value = content == links.Placeholders.end() ? std::string() : content->second;
        shown.replace(at, tag.size(), value);
        // Searching on behind the inserted value keeps a "<dynamic>" inside a content from being
        // filled in turn and shifting the numbers.
        at += value.size();
    }
    return shown;
}

void RecordingPage::SetWindowTitle(const std::string& caption)
{
    WindowTitle = caption;
}

void RecordingPage::ShowText(TextLine line, const SharedText& text)
{
    Texts[line] = text;
    // The line no longer shows a date; a leftover entry would let a later window write the old
    // date over this text.
    Dates.erase(line);
}

void RecordingPage::ClearText(TextLine line)
{
    ShowText(line, {});
}

void RecordingPage::ShowDate(TextLine line, const CalendarDate& date)
{
    Texts[line] = formatDate_(date);
    Dates[line] = date;
}

void RecordingPage::SetButtonCaption(Button button, const std::string& caption)
{
    ButtonCaptions[button] = caption;
}

void RecordingPage::ShowButton(Button button, bool shown)
{
    ButtonsShown[button] = shown;
}

void RecordingPage::EnableButton(Button button, bool enabled)
{
    ButtonsEnabled[button] = enabled;
}

void RecordingPage::ShowChoice(Choice choice, bool shown)
{
    ChoicesShown[choice] = shown;
}

void RecordingPage::CheckChoice(Choice choice, bool checked)
{
    ChoicesChecked[choice] = checked;
}

bool RecordingPage::IsChecked(Choice choice) const
{
    const auto it = ChoicesChecked.find(choice);
    // A choice never set reads as unchecked, and looking it up adds no entry.
    return it != ChoicesChecked.end() && it->second;
}

void RecordingPage::MarkStepDone(StepEntry entry)
{
    StepsDone.insert(entry);
    StepsFailed.erase(entry);  // a step tried again and done
}

void RecordingPage::MarkStepFailed(StepEntry entry)
{
    StepsFailed.insert(entry);
    // Together with MarkStepDone this keeps an entry in one of the two sets, by its latest
    // outcome.
    StepsDone.erase(entry);
}

void RecordingPage::MarkStepSkipped(StepEntry entry)
{
    StepsSkipped.insert(entry);
}

void RecordingPage::SetLinkText(LinkText text, std::string markup)
{
    Links& links = LinkTexts[text];
    links.Text = std::move(markup);
    links.Placeholders.clear();  // a new text numbers its place holders anew
}

void RecordingPage::FillPlaceholder(LinkText text, int number, std::string markup)
{
    // Works before any SetLinkText, leaving Text unset, but a later SetLinkText drops the content:
    // set the text first, then fill it.
    LinkTexts[text].Placeholders[number] = std::move(markup);
}

void RecordingPage::SetPageTextArea(PageTextArea area)
{
    PageArea = area;
}

void RecordingPage::ShowPageText(bool shown)
{
    PageTextShown = shown;
}

void RecordingPage::ShowProgress(bool shown)
{
    ProgressShown = shown;
}

void RecordingPage::SetProgress(int maximum, int position)
{
    ProgressReports.push_back({maximum, position});
}

void RecordingPage::ShowTransferRunning(bool running)
{
    TransferRunning.push_back(running);
}

bool RecordingPage::CanCancel() const
{
    // As a window: once closed, nobody can.
    return Cancellable && !WindowClosed;
}

void RecordingPage::ShowWindow()
{
    WindowShown = true;
    if (OnShowWindow) OnShowWindow();
}

void RecordingPage::CloseWindow()
{
    WindowClosed = true;
}

void RecordingPage::ShowErrorBox(const std::string& text)
{
    ErrorBoxes.push_back(text);
    if (OnErrorBox) OnErrorBox(text);
}

std::string RecordingPage::ChooseFolder(const std::string& prompt)
{
    Prompts.push_back(prompt);
    if (FolderAnswers.empty()) return {};
    // Copied before the erase, which destroys the front element.
    std::string answer = FolderAnswers.front();
    FolderAnswers.erase(FolderAnswers.begin());
    return answer;
}

void RecordingPage::OpenAddress(const std::string& address)
{
    Opened.push_back(address);
}

void RecordingPage::ProcessMessages()
{
    ++MessagesProcessed;
    if (OnProcessMessages) OnProcessMessages();
}

void RecordingPage::WaitForMessages(std::chrono::milliseconds most)
{
    // Messages are handled once, then the whole time is slept: nothing ends the wait early, so a
    // hook's change is seen only after it.
    ProcessMessages();
    std::this_thread::sleep_for(most);
}

}  // namespace quilvern
