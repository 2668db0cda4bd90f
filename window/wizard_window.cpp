#include "window/wizard_window.h"

#include "build_settings.h"
#include "steps/recording_page.h"
#include "steps/wizard_messages.h"
#include "text/display_text.h"
#include "transfer/dialog_position.h"
#include "window/caption_label.h"
#include "window/desktop.h"
#include "window/label_bound.h"
#include "window/link_label.h"
#include "window/value_label.h"
#include "window/window_accessibility.h"
#include "window/window_font.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <stdexcept>

// Pictures live in the window library's resources, which a static library
// must register itself (outside any namespace).
static void RegisterWizardResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace quilvern {

namespace {

// The system's hot-light colour, used for values.
const QColor HotLight(0, 102, 204);

// text: already converted for display (UTF-8).
QString LabelText(const std::string& text)
{
    // A CR LF pair breaks the line, as the messages expect; one pass, since
    // change notes from a PAD file may be long.
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

QWidget* MakePanel(QWidget* parent, const QRect& geometry)
{
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    return panel;
}

QFrame* MakeBevel(QWidget* parent, const QRect& geometry, QFrame::Shape shape)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(shape);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(geometry);
    return bevel;
}

// Labels never read their text as Qt rich text: they show values from
// downloaded files. Captions and messages never take the mouse from a control
// beneath them (the message line lies over the welcome text's link).
CaptionLabel* MakeLabel(QWidget* parent, int left, int top, const char* caption, int width = 0, int height = 0)
{
    auto* label = new CaptionLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(QString::fromUtf8(caption));
    if (width > 0) {
        label->setGeometry(left, top, width, height);
    } else {
        // Captions without a size grow with their text.
        label->GrowsWithText = true;
        label->move(left, top);
        label->adjustSize();
    }
    return label;
}

// A value row: cut values end in "…" with the whole value as tooltip.
ValueLabel* MakeValueLabel(QWidget* parent, int left, int top, const char* caption, int width, int height)
{
    auto* label = new ValueLabel(parent);
    label->setText(QString::fromUtf8(caption));
    label->setGeometry(left, top, width, height);
    return label;
}

void SetBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (const auto* sized = dynamic_cast<const CaptionLabel*>(label); sized && sized->GrowsWithText)
        label->adjustSize();
}

void SetColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The pictures are PNG files: read as such, without asking every image
// format plugin (gif, ico, jpeg...) to probe them, which would load them all.
QLabel* MakePicture(QWidget* parent, const QRect& geometry, const char* resource = nullptr)
{
    auto* picture = new QLabel(parent);
    picture->setTextFormat(Qt::PlainText);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setGeometry(geometry);
    if (resource) {
        QImageReader reader(QString::fromUtf8(resource), "png");
        reader.setAutoDetectImageFormat(false);
        picture->setPixmap(QPixmap::fromImage(reader.read()));
    }
    return picture;
}

QPushButton* MakeButton(QWidget* parent, const QRect& geometry, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

void SetLabelCaption(QLabel* label, std::string_view text)
{
    // A label is given at most what it can show (a caption that grows with
    // its text, what its panel can), so a 16 MiB value costs no more than a
    // short one.
    const auto* sized = dynamic_cast<const CaptionLabel*>(label);
    const bool growsWithText = sized && sized->GrowsWithText;
    label->setText(LabelText(DisplayUtf8Within(text, LabelDisplayBound(*label, growsWithText))));
    if (growsWithText) label->adjustSize();
    if (auto* value = dynamic_cast<ValueLabel*>(label)) value->IsCut();  // sets its tooltip now
}

std::string ShortDateText(const CalendarDate& date)
{
    return QLocale::system().toString(QDate(date.Year, date.Month, date.Day), QLocale::ShortFormat).toStdString();
}

WizardWindow::WizardWindow(StartInfo start, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownCore_(std::make_unique<WizardCore>(*this, std::move(start))), core_(ownCore_.get())
{
    RegisterWizardResources();
    BuildControls();
    core_->Start();
    FocusDefaultButton();
}

WizardWindow::WizardWindow(WizardCore& core, const RecordingPage& state, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), core_(&core)
{
    RegisterWizardResources();
    BuildControls();
    Apply(state);
}

WizardWindow::~WizardWindow() = default;

void WizardWindow::BuildControls()
{
    setWindowTitle(QStringLiteral("Program name Update Wizard"));
    setFont(WindowFont());
    setFixedSize(496, 360);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Integer halves of the differences, from the work area's corner.
        const QRect area = screen->availableGeometry();
        const DialogPosition at = CentredDialogPosition(area.width(), area.height(), width(), height());
        move(area.topLeft() + QPoint(at.Left, at.Top));
    }
    InstallWindowAccessibility();

    header = MakePanel(this, {0, 0, 496, 59});
    header->setAutoFillBackground(true);
    {
        QPalette palette = header->palette();
        palette.setColor(QPalette::Window, Qt::white);
        header->setPalette(palette);
    }
    titleLine = MakeLabel(header, 8, 12, "Title");
    stepHeadline = MakeLabel(header, 8, 32, "Subtitle");
    SetBold(stepHeadline);
    emblem = MakePicture(header, {441, 5, 48, 48}, ":/quilvern/ticked_box.png");
    headerRule = MakeBevel(this, {0, 59, 496, 2}, QFrame::HLine);

    stepList = MakePanel(this, {0, 61, 153, 259});
    const char* entryCaptions[] = {"Verify connection", "Get PAD information", "Compare versions", "Download update",
                                   "View instructions"};
    auto entryTop = [](std::size_t i) { return 16 + 32 * static_cast<int>(i); };
    for (std::size_t i = 0; i < StepEntryCount; ++i)
        stepEntries[static_cast<StepEntry>(i)] = MakeLabel(stepList, 32, entryTop(i) + 8, entryCaptions[i]);
    for (std::size_t i = 0; i < StepEntryCount; ++i) {
        const auto entry = static_cast<StepEntry>(i);
        // The first mark holds the tick every mark shows once its step is done.
        stepMarks[entry] = MakePicture(stepList, {7, entryTop(i), 24, 24}, i == 0 ? ":/quilvern/tick.png" : nullptr);
        if (i == 0) stepMarks[entry]->hide();
    }
    for (std::size_t i = 0; i < StepEntryCount; ++i)
        DescribeStepMark(stepMarks[static_cast<StepEntry>(i)], stepEntries[static_cast<StepEntry>(i)]);
    emblem->setAccessibleName(QStringLiteral("Quilvern Update Wizard"));
    stepListRule = MakeBevel(this, {153, 61, 2, 259}, QFrame::VLine);

    mainArea = MakePanel(this, {155, 61, 341, 259});
    installedVersionCaption = MakeLabel(mainArea, 8, 17, "Your version:");
    installedVersion = MakeValueLabel(mainArea, 80, 17, "unknown", 250, 13);
    SetBold(installedVersion);
    versionRule = MakeBevel(mainArea, {8, 37, 321, 1}, QFrame::HLine);
    padVersionCaption = MakeLabel(mainArea, 8, 47, "PAD version:");
    padVersion = MakeValueLabel(mainArea, 80, 47, "unknown", 250, 13);
    SetBold(padVersion);
    releaseDateCaption = MakeLabel(mainArea, 8, 63, "Release date:");
    releaseDate = MakeValueLabel(mainArea, 80, 63, "unknown", 250, 13);
    fileNameCaption = MakeLabel(mainArea, 8, 79, "File name:");
    fileName = MakeValueLabel(mainArea, 80, 79, "unknown", 250, 13);
    fileSizeCaption = MakeLabel(mainArea, 8, 95, "File size:");
    fileSize = MakeValueLabel(mainArea, 80, 95, "unknown", 250, 13);
    webSiteCaption = MakeLabel(mainArea, 8, 111, "Web site:");
    webSiteLink = new LinkLabel(mainArea);
    webSiteLink->setGeometry(80, 111, 249, 13);
    SetColour(webSiteLink, HotLight);
    webSiteLink->SetAutoHeight(true, 1);
    changeNotesCaption = MakeLabel(mainArea, 8, 127, "Changes:");
    changeNotes = MakeValueLabel(mainArea, 80, 127, "", 250, 50);
    changeNotes->setWordWrap(true);
    changeNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The instructions and thank-you texts (8,16, height 153) cover the
    // change notes' upper part; no row may show half below them.
    changeNotes->SetTextHeight(16 + 153 - 127);
    for (QLabel* value :
         {static_cast<QLabel*>(padVersion), static_cast<QLabel*>(releaseDate), static_cast<QLabel*>(fileName),
          static_cast<QLabel*>(fileSize), static_cast<QLabel*>(changeNotes)}) {
        SetColour(value, HotLight);
        value->hide();
    }

    pageText = new LinkLabel(mainArea);
    pageText->setGeometry(8, 16, 321, 200);
    pageText->SetCaption(WelcomeText());
    pageText->raise();

    messageLine = MakeLabel(mainArea, 8, 176, "", 321, 41);
    SetBold(messageLine);
    messageLine->setWordWrap(true);
    messageLine->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    hintLine = MakeLabel(mainArea, 8, 231, "To continue, click Next.");
    downloadProgress = new QProgressBar(mainArea);
    downloadProgress->setGeometry(8, 231, 321, 16);
    downloadProgress->setRange(0, 100);
    downloadProgress->setTextVisible(false);
    downloadProgress->setAccessibleName(stepEntries[StepEntry::DownloadUpdate]->text());
    downloadProgress->hide();

    buttonBarRule = MakeBevel(this, {0, 320, 496, 2}, QFrame::HLine);
    buttonBar = MakePanel(this, {0, 322, 496, 38});
    nextButton = MakeButton(buttonBar, {328, 10, 75, 21}, "Next >");
    cancelButton = MakeButton(buttonBar, {412, 10, 75, 21}, "Cancel");
    webSiteButton = MakeButton(buttonBar, {412, 10, 75, 21}, "Web site");
    webSiteButton->hide();
    // Enter presses Next (later Finish); its focus shows from the start.
    nextButton->setDefault(true);
    FocusDefaultButton();

    connect(webSiteButton, &QPushButton::clicked, this, [this] { core_->OnWebSite(); });
    connect(nextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { core_->OnCancel(); });
    webSiteLink->OnLinkClick = [this](int, const std::string& text) { core_->OnLinkClicked(LinkText::WebSite, text); };
    pageText->OnLinkClick = [this](int, const std::string& text) { core_->OnLinkClicked(LinkText::Page, text); };
}

std::string WizardWindow::WelcomeText()
{
    return quilvern::WelcomeText(build::PadInfoUrl);
}

void WizardWindow::Apply(const RecordingPage& state)
{
    // Texts before visibility, texts with links before their place holders:
    // the same order the steps use. Opened addresses are not opened again.
    if (state.Caption) SetCaption(*state.Caption);
    for (const auto& [line, text] : state.Texts) {
        if (const auto date = state.Dates.find(line); date != state.Dates.end())
            ShowDate(line, date->second);
        else
            ShowText(line, text);
    }
    for (const auto& [button, caption] : state.ButtonCaptions) SetButtonCaption(button, caption);
    if (state.PageArea) SetPageTextArea(*state.PageArea);
    for (const auto& [text, links] : state.LinkTexts) {
        if (links.Text) SetLinkText(text, *links.Text);
        for (const auto& [number, markup] : links.Dynamic) FillPlaceHolder(text, number, markup);
    }
    if (state.PageTextShown) ShowPageText(*state.PageTextShown);
    if (state.ProgressShown) ShowProgress(*state.ProgressShown);
    for (const auto& [button, shown] : state.ButtonsShown) ShowButton(button, shown);
    for (const auto& [button, enabled] : state.ButtonsEnabled) EnableButton(button, enabled);
    for (StepEntry entry : state.StepsDone) MarkStepDone(entry);
    for (StepEntry entry : state.StepsSkipped) MarkStepSkipped(entry);
    if (!state.ProgressReports.empty())
        SetProgress(state.ProgressReports.back().Maximum, state.ProgressReports.back().Position);
    if (state.WindowShown) show();
    for (const auto& text : state.ErrorBoxes) ShowErrorBox(text);
}

void WizardWindow::OnNext()
{
    core_->OnNext();
    FocusDefaultButton();
}

void WizardWindow::FocusDefaultButton()
{
    // After the steps have run (a disabled Next hands the focus on, a hidden
    // Cancel hands it to Web site), Enter and the focus are Next's again.
    // Shown as keyboard focus, as in a dialog, not only once Tab is pressed.
    if (!nextButton->isHidden() && nextButton->isEnabled()) nextButton->setFocus(Qt::TabFocusReason);
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void WizardWindow::changeEvent(QEvent* event)
{
    // Activation gives the focus back without a keyboard reason; it stays shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::changeEvent(event);
}

void WizardWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys no control took: Enter presses the focused button, else the
    // default one; Escape is Cancel while Cancel can be clicked.
    const int key = event->key();
    auto clickable = [](const QPushButton* button) { return button->isVisible() && button->isEnabled(); };
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* button = focused && focused->hasFocus() && clickable(focused) ? focused : nextButton;
        if (clickable(button)) button->click();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (clickable(cancelButton)) cancelButton->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QLabel* WizardWindow::LineLabel(TextLine line) const
{
    switch (line) {
    case TextLine::Title: return titleLine;
    case TextLine::StepHeadline: return stepHeadline;
    case TextLine::InstalledVersion: return installedVersion;
    case TextLine::PadVersion: return padVersion;
    case TextLine::ReleaseDate: return releaseDate;
    case TextLine::FileName: return fileName;
    case TextLine::FileSize: return fileSize;
    case TextLine::ChangeNotes: return changeNotes;
    case TextLine::Message: return messageLine;
    case TextLine::Hint: return hintLine;
    }
    return nullptr;
}

QPushButton* WizardWindow::ButtonFor(Button button) const
{
    switch (button) {
    case Button::Next: return nextButton;
    case Button::Cancel: return cancelButton;
    case Button::WebSite: return webSiteButton;
    }
    return nullptr;
}

LinkLabel* WizardWindow::Links(LinkText text) const
{
    return text == LinkText::WebSite ? webSiteLink : pageText;
}

void WizardWindow::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(DisplayUtf8(caption)));
}

void WizardWindow::ShowText(TextLine line, const SharedText& text)
{
    QLabel* label = LineLabel(line);
    label->setVisible(true);
    SetLabelCaption(label, text.View());
}

void WizardWindow::ClearText(TextLine line)
{
    SetLabelCaption(LineLabel(line), {});
}

void WizardWindow::ShowDate(TextLine line, const CalendarDate& date)
{
    ShowText(line, ShortDateText(date));
}

void WizardWindow::SetButtonCaption(Button button, const std::string& caption)
{
    ButtonFor(button)->setText(QString::fromStdString(caption));
}

void WizardWindow::ShowButton(Button button, bool shown)
{
    ButtonFor(button)->setVisible(shown);
}

void WizardWindow::EnableButton(Button button, bool enabled)
{
    ButtonFor(button)->setEnabled(enabled);
}

void WizardWindow::MarkStepDone(StepEntry entry)
{
    QLabel* first = stepMarks[StepEntry::VerifyConnection];
    if (entry == StepEntry::VerifyConnection)
        first->setVisible(true);
    else
        stepMarks[entry]->setPixmap(first->pixmap());
}

void WizardWindow::MarkStepSkipped(StepEntry entry)
{
    stepEntries[entry]->setEnabled(false);
}

void WizardWindow::SetLinkText(LinkText text, std::string markup)
{
    Links(text)->SetCaption(markup);
}

void WizardWindow::FillPlaceHolder(LinkText text, int number, std::string markup)
{
    Links(text)->UpdateDynamicTag(number, markup);
}

void WizardWindow::SetPageTextArea(PageTextArea area)
{
    // Over the information rows and the message line, or down to the message line.
    pageText->resize(pageText->width(), area == PageTextArea::Tall ? 200 : 153);
}

void WizardWindow::ShowPageText(bool shown)
{
    pageText->setVisible(shown);
    // The page text covers the information rows.
    if (shown) pageText->raise();
}

void WizardWindow::ShowProgress(bool shown)
{
    downloadProgress->setVisible(shown);
    // The bar covers the hint line.
    if (shown) downloadProgress->raise();
}

void WizardWindow::SetProgress(int maximum, int position)
{
    downloadProgress->setMaximum(maximum);
    downloadProgress->setValue(position);
}

void WizardWindow::ShowWindow()
{
    show();
}

void WizardWindow::CloseWindow()
{
    close();
}

void WizardWindow::ShowErrorBox(const std::string& text)
{
    Desktop().ShowErrorBox(this, text);
}

std::string WizardWindow::ChooseFolder(const std::string& prompt)
{
    auto placeAt = [](int width, int height) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const DialogPosition at = CentredDialogPosition(area.width(), area.height(), width, height);
        return QPoint(at.Left, at.Top);
    };
    KeepDialogSettingsIn(core_->Record().TempFolder);
    return Desktop().ChooseFolder(this, prompt, placeAt);
}

void WizardWindow::OpenAddress(const std::string& address)
{
    Desktop().OpenAddress(address);
}

void WizardWindow::ProcessMessages()
{
    QCoreApplication::processEvents();
}

}  // namespace quilvern
