#include "steps/recording_page.h"

#include <utility>

RecordingPage::RecordingPage(DateFormat formatDate) : formatDate_(std::move(formatDate))
{
    if (!formatDate_) formatDate_ = IsoDateText;
}

std::string RecordingPage::Text(Control control) const
{
    const auto it = Texts.find(control);
    return it == Texts.end() ? std::string() : it->second;
}

std::string RecordingPage::RichShown(Control label) const
{
    const auto it = Rich.find(label);
    if (it == Rich.end()) return {};
    const RichText& rich = it->second;
    std::string shown = rich.Text.value_or("");
    // Place holders in order of appearance; markup is left as it is.
    const std::string tag = "<dynamic>";
    std::size_t at = 0;
    for (int number = 0;; ++number) {
        at = shown.find(tag, at);
        if (at == std::string::npos) break;
        const auto content = rich.Dynamic.find(number);
        const std::string value = content == rich.Dynamic.end() ? std::string() : content->second;
        shown.replace(at, tag.size(), value);
        at += value.size();
    }
    return shown;
}

void RecordingPage::SetCaption(const std::string& caption)
{
    Caption = caption;
}

void RecordingPage::SetLabelText(Control label, const std::string& text)
{
    Texts[label] = text;
    // The steps show a date right after writing it.
    if (lastDate_ && lastDate_->second == text)
        Dates[label] = lastDate_->first;
    else
        Dates.erase(label);
    lastDate_.reset();
}

void RecordingPage::SetButtonCaption(Control button, const std::string& caption)
{
    Texts[button] = caption;
}

void RecordingPage::SetVisible(Control control, bool visible)
{
    Visible[control] = visible;
}

void RecordingPage::SetEnabled(Control control, bool enabled)
{
    Enabled[control] = enabled;
}

void RecordingPage::MarkStep(int entry)
{
    if (entry >= 1 && entry <= 5) Marks.insert(entry);
}

void RecordingPage::SetRichText(Control label, const std::string& markup)
{
    RichText& rich = Rich[label];
    rich.Text = markup;
    rich.Dynamic.clear();  // a new text numbers its place holders anew
}

void RecordingPage::SetRichHeight(Control label, int height)
{
    Rich[label].Height = height;
}

void RecordingPage::UpdateDynamicTag(Control label, int number, const std::string& markup)
{
    Rich[label].Dynamic[number] = markup;
}

void RecordingPage::SetProgress(int maximum, int position)
{
    ProgressReports.push_back({maximum, position});
}

std::string RecordingPage::ShortDate(const CalendarDate& date)
{
    std::string text = formatDate_(date);
    lastDate_.emplace(date, text);
    return text;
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
