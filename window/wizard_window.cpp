#include "window/wizard_window.h"

#include "build_settings.h"
#include "messages/wizard_messages.h"
#include "steps/page_texts.h"
#include "steps/recording_page.h"
#include "text/display_text.h"
#include "text/translation.h"
#include "window/caption_label.h"
#include "window/desktop.h"
#include "richtext/text_contrast.h"
#include "window/dialog_position.h"
#include "window/label_bound.h"
#include "window/link_label.h"
#include "window/progress_bar.h"
#include "window/readable_colour.h"
#include "window/row_metrics.h"
#include "window/value_label.h"
#include "window/vector_picture.h"
#include "window/window_accessibility.h"
#include "window/window_font.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quilvern {

namespace {

// The page is laid out for this client size, and only for it.
const QSize WindowSize(496, 360);
const QRect MainAreaPlace(155, 61, 341, 259);
// In the main area: the welcome text over it all, the instructions and
// thank-you texts down to the message line.
const QRect PageTextPlace(8, 16, 321, 200);
constexpr int PageTextAboveMessageHeight = 153;
// The information rows: captions, and 70 pixels on their values.
constexpr int RowsTop = 17;
constexpr int CaptionLeft = 8;
constexpr int ValueLeft = 80;
constexpr int ValueWidth = 250;
constexpr int LinkWidth = 249;
// The message line, above the hint; a row that scrolls reaches down to it.
const QRect MessageLinePlace(8, 176, 321, 41);
// The progress bar, busy or counting, with its line below.
const QRect ProgressBarPlace(8, 222, 321, 16);

// A scrolling value hidden while the page text covers it.
constexpr const char* HiddenUnderPageText = "quilvernHiddenUnderPageText";

// text: already converted for display (UTF-8).
QString LabelText(const std::string& text)
{
    // A CR LF pair breaks the line, as the messages expect; one pass, since
    // change notes from a PAD file may be long. Qt's text ends at a NUL
    // byte: it is shown as the diagnostics write it, and the rest follows.
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\0')
            shown += "\\x00";
        else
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
        label->FitText();
    }
    return label;
}

void SetBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (auto* sized = dynamic_cast<CaptionLabel*>(label); sized && sized->GrowsWithText) sized->FitText();
}

VectorPicture* MakePicture(QWidget* parent, const QRect& geometry, VectorPicture::Kind kind)
{
    auto* picture = new VectorPicture(kind, parent);
    picture->setGeometry(geometry);
    return picture;
}

// Qt mirrors the controls a layout places, not those placed by position:
// in a window laid out right to left each control moves to the mirrored
// place in its parent, and captions that grow with their text grow to the
// left from there.
void MirrorChildren(QWidget* parent)
{
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow()) continue;
        const QRect place = child->geometry();
        child->move(parent->width() - place.x() - place.width(), place.y());
        if (auto* caption = dynamic_cast<CaptionLabel*>(child); caption && caption->GrowsWithText)
            caption->KeepsRightEdge = true;
        // A value row places itself in its row: the row is what moves.
        if (auto* value = dynamic_cast<ValueLabel*>(child)) {
            const QRect row = value->Row();
            value->SetRow({parent->width() - row.x() - row.width(), row.y(), row.width(), row.height()});
            continue;  // and its scroll bar, on the side its direction puts it
        }
        MirrorChildren(child);
    }
}

// Captions carry their mnemonics ("&Next >", "次へ(&N) >"): the translator
// chooses the letter of each language, as the desktop's wizards have them.
QPushButton* MakeButton(QWidget* parent, const QRect& geometry, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setAccessibleName(SpokenButtonName(button->text()));
    return button;
}

}  // namespace

void SetLabelText(QLabel* label, std::string_view text)
{
    // A label is given at most what it can show (a caption that grows with
    // its text, what its panel can), so a 16 MiB value costs no more than a
    // short one.
    const auto* sized = dynamic_cast<const CaptionLabel*>(label);
    const bool growsWithText = sized && sized->GrowsWithText;
    auto* value = dynamic_cast<ValueLabel*>(label);
    DisplayBound bound = LabelDisplayBound(*label, growsWithText);
    if (value && value->Scrollable()) {
        // What it lays out to be scrolled through, and one more of each to
        // tell that the value goes on.
        bound.Lines = static_cast<std::size_t>(ValueLabel::ScrollableLines) + 1;
        bound.CharactersPerLine = static_cast<std::size_t>(ValueLabel::ScrollableCharacters) + 1;
    }
    std::string shown = DisplayUtf8Within(text, bound);
    if (value && value->Scrollable()) {
        // Long lines in their thousands: only the start is laid out (UTF-8
        // now, cut before a character's first byte; one more shows it goes on).
        std::size_t end = (static_cast<std::size_t>(ValueLabel::ScrollableCharacters) + 1) * 4;
        while (end < shown.size() && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
        if (end < shown.size()) shown.resize(end);
    }
    label->setText(LabelText(shown));
    if (growsWithText) static_cast<CaptionLabel*>(label)->FitText();
    if (value) value->UpdateLayout();  // its tooltip now
}

std::string ShortDateText(const CalendarDate& date)
{
    return QLocale::system().toString(QDate(date.Year, date.Month, date.Day), QLocale::ShortFormat).toStdString();
}

WizardWindow::WizardWindow(StartInfo start, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownCore_(std::make_unique<WizardCore>(*this, std::move(start))), core_(ownCore_.get())
{
    BuildControls();
    core_->Start();
    FocusDefaultButton();
}

WizardWindow::WizardWindow(WizardCore& core, const RecordingPage& state, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), core_(&core)
{
    BuildControls();
    Apply(state);
}

WizardWindow::~WizardWindow()
{
    // The focus moves while the window is taken down, before QObject would
    // end the connection: by then this is no WizardWindow any more.
    QObject::disconnect(followFocus_);
}

void WizardWindow::BuildControls()
{
    // In this order: it is the order of the focus chain and of the stacking.
    SetUpWindow();
    BuildHeader();
    BuildStepList();
    mainArea_ = MakePanel(this, MainAreaPlace);
    BuildInformationRows();
    BuildPageText();
    BuildMessageLines();
    BuildButtonBar();
    // Enter presses Next (later Finish); its focus shows from the start.
    nextButton_->setDefault(true);
    FocusDefaultButton();
    UpdateColours();
    ConnectControls();
    core_->SetNumberFormat({QLocale::system().decimalPoint().toStdString()});
    if (isRightToLeft()) MirrorChildren(this);
}

void WizardWindow::SetUpWindow()
{
    // The design captions "Program name Update Wizard", "Title" and
    // "Subtitle" are replaced by the first step before the window is first
    // shown, so they are not translated.
    setWindowTitle(QStringLiteral("Program name Update Wizard"));
    // The emblem, drawn when the desktop asks for it.
    setWindowIcon(EmblemIcon());
    setFont(WindowFont());
    // Fixed: on X11 equal minimum and maximum sizes, which the window
    // manager reads as "not resizable, no maximize". On Wayland the client's
    // own title bar offers maximize whatever the sizes, and a compositor that
    // maximizes a window of a fixed maximum size ends the connection (the
    // surface cannot take the size it was told to): there only the minimum
    // is set, and any other size or state is turned back (changeEvent,
    // resizeEvent).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        setMinimumSize(WindowSize);
        resize(WindowSize);
    } else {
        setFixedSize(WindowSize);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Integer halves of the differences, from the work area's corner.
        const QRect area = screen->availableGeometry();
        const DialogPosition at = CentredDialogPosition(area.width(), area.height(), width(), height());
        move(area.topLeft() + QPoint(at.Left, at.Top));
    }
    InstallWindowAccessibility();
}

void WizardWindow::BuildHeader()
{
    // The header's background and text are one pair of the palette, the one
    // for content areas: white in light themes, dark in dark ones.
    header_ = MakePanel(this, {0, 0, 496, 59});
    header_->setBackgroundRole(QPalette::Base);
    header_->setForegroundRole(QPalette::Text);
    header_->setAutoFillBackground(true);
    emblem_ = MakePicture(header_, {441, 5, 48, 48}, VectorPicture::Kind::TickedBox);
    emblem_->setForegroundRole(QPalette::Text);
    emblem_->setAccessibleName(QString::fromUtf8(Translate(messages::WindowCaption)));
    titleLine_ = MakeLabel(header_, 8, 12, "Title");
    stepHeadline_ = MakeLabel(header_, 8, 32, "Subtitle");
    for (CaptionLabel* line : {titleLine_, stepHeadline_}) {
        line->setForegroundRole(QPalette::Text);
        // One line, ending in "…" before the emblem.
        line->MaxWidth = emblem_->x() - 2 * line->x();
    }
    SetBold(stepHeadline_);
    MakeBevel(this, {0, 59, 496, 2}, QFrame::HLine);
}

void WizardWindow::BuildStepList()
{
    stepList_ = MakePanel(this, {0, 61, 153, 259});
    const char* entryCaptions[] = {Translate("Verify connection"), Translate("Get PAD information"),
                                   Translate("Compare versions"), Translate("Download update"),
                                   Translate("View instructions")};
    auto entryTop = [](std::size_t i) { return 16 + 32 * static_cast<int>(i); };
    for (std::size_t i = 0; i < StepEntryCount; ++i)
        stepEntries_[static_cast<StepEntry>(i)] = MakeLabel(stepList_, 32, entryTop(i) + 8, entryCaptions[i]);
    for (std::size_t i = 0; i < StepEntryCount; ++i) {
        const auto entry = static_cast<StepEntry>(i);
        stepMarks_[entry] = MakePicture(stepList_, {7, entryTop(i), 24, 24}, VectorPicture::Kind::None);
        DescribeStepMark(stepMarks_[entry], stepEntries_[entry]);
    }
    stepListRule_ = MakeBevel(this, {153, 61, 2, 259}, QFrame::VLine);
}

void WizardWindow::BuildInformationRows()
{
    int top = RowsTop;
    for (std::size_t i = 0; i < InformationRowCount; ++i) {
        const InformationRow& row = InformationRows[i];
        RowControls& controls = rows_[i];
        controls.Caption = MakeLabel(mainArea_, CaptionLeft, top, Translate(row.Caption));
        controls.Value = row.IsLink ? static_cast<QWidget*>(new LinkLabel(mainArea_)) : MakeRowValue(row);
        controls.Caption->setBuddy(controls.Value);
        // As high as its lines in the fonts it shows them in.
        const int height =
            std::max({RowHeight(controls.Caption->font(), row.Lines), RowHeight(controls.Value->font(), row.Lines),
                      row.Scrolls ? MessageLinePlace.top() - top : 0});
        const QRect place(ValueLeft, top, row.IsLink ? LinkWidth : ValueWidth, height);
        if (auto* link = qobject_cast<LinkLabel*>(controls.Value)) {
            link->setGeometry(place);
            link->SetAutoHeight(true, row.Lines);
        } else {
            auto* value = static_cast<ValueLabel*>(controls.Value);
            value->SetRow(place);
            // The instructions and thank-you texts cover the upper part of
            // a row that reaches below them; no line may show half below
            // them. A row that scrolls is hidden whole while covered.
            const int covered = PageTextPlace.top() + PageTextAboveMessageHeight;
            if (row.Scrolls)
                value->SetScrollable(true);
            else if (place.bottom() >= covered)
                value->SetTextHeight(covered - top);
        }
        const int bottom = top + height;
        top = bottom + RowGap(controls.Caption->font());
        if (row.RuleBelow) {
            // Half a line below the row, across the page text's width; the
            // next row stands a line further down, and the rule's pixel.
            MakeBevel(mainArea_, {CaptionLeft, bottom + (height + 1) / 2, PageTextPlace.width(), 1}, QFrame::HLine);
            top += height + 1;
        }
    }
}

ValueLabel* WizardWindow::MakeRowValue(const InformationRow& row)
{
    auto* value = new ValueLabel(mainArea_);
    // Translators: a value row before its value is known.
    value->setText(QString::fromUtf8(row.Lines == 1 ? Translate("unknown") : ""));
    if (row.Bold) SetBold(value);
    if (row.Lines > 1) {
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (row.FromPad) value->hide();
    return value;
}

void WizardWindow::BuildPageText()
{
    pageText_ = new LinkLabel(mainArea_);
    pageText_->setGeometry(PageTextPlace);
    pageText_->SetMarkup(WelcomeText());
    // What does not fit (a long name, a long remark) scrolls into view.
    pageText_->SetScrollable(true);
    pageText_->raise();
}

void WizardWindow::BuildMessageLines()
{
    // Whole lines only, aligned to the bottom; a message too long for its
    // three ends in "…" with the whole of it as tooltip.
    messageLine_ = new ValueLabel(mainArea_);
    messageLine_->OwnWords = true;
    messageLine_->SetRow(MessageLinePlace);
    SetBold(messageLine_);
    messageLine_->setWordWrap(true);
    messageLine_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    hintLine_ = MakeLabel(mainArea_, 8, 231, Translate("To continue, click Next."));
    // The wizard's own hint is never cut for want of room: a second line,
    // moved up where taller lines would reach below the panel. Only a long
    // name inside may make it end in "…".
    hintLine_->MaxWidth = messageLine_->width();
    hintLine_->MaxLines = 2;
    hintLine_->BottomLimit = MainAreaPlace.height();
    hintLine_->FitText();
    // The bar stands a little above the hint's place, to leave a line under
    // it for the amounts, the speed and the time left.
    downloadProgress_ = new quilvern::ProgressBar(mainArea_);
    downloadProgress_->setGeometry(ProgressBarPlace);
    downloadProgress_->setRange(0, 100);
    downloadProgress_->setAccessibleName(stepEntries_[StepEntry::DownloadUpdate]->text());
    // It shows, it is not operated: the keyboard has nothing to do there.
    downloadProgress_->setFocusPolicy(Qt::NoFocus);
    downloadProgress_->hide();
    progressDetail_ = MakeLabel(mainArea_, 8, ProgressBarPlace.bottom() + 3, "");
    progressDetail_->MaxWidth = messageLine_->width();
    progressDetail_->hide();
}

void WizardWindow::BuildButtonBar()
{
    MakeBevel(this, {0, 320, 496, 2}, QFrame::HLine);
    buttonBar_ = MakePanel(this, {0, 322, 496, 38});
    BuildSkipVersionBox();
    // Translators: the buttons are 75 pixels wide; the desktop's usual
    // words for Next and Cancel. "&" marks the mnemonic (Alt with that
    // letter presses the button): one in each caption, a letter of your
    // caption, as "次へ(&N) >" where the words have none; Next and Cancel
    // stand together, as do Finish and Web site, and Finish and Cancel: the
    // two of each pair take different letters. The arrow points to where
    // the text is read forward, or is left out.
    nextButton_ = MakeButton(buttonBar_, {328, 10, 75, 21}, Translate("&Next >"));
    cancelButton_ = MakeButton(buttonBar_, {412, 10, 75, 21}, Translate("&Cancel"));
    // Translators: the button that opens the program's web site.
    webSiteButton_ = MakeButton(buttonBar_, {412, 10, 75, 21}, Translate("&Web site"));
    webSiteButton_->hide();
}

void WizardWindow::BuildSkipVersionBox()
{
    // Left of the buttons, where dialogs keep such a box, and before them
    // in the focus chain; shown only on the page that offers the update.
    // Translators: a check box on the page that offers the update; "&"
    // marks its mnemonic, which must differ from those of Next and Cancel
    // (the first "n" of Next's and the first "c" of Cancel's caption).
    const QString caption = QString::fromUtf8(Translate("Do not &remind me of this version"));
    skipVersionBox_ = new QCheckBox(caption, buttonBar_);
    skipVersionBox_->setGeometry(8, 10, 312, 21);
    skipVersionBox_->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    skipVersionBox_->hide();
}

void WizardWindow::ConnectControls()
{
    connect(webSiteButton_, &QPushButton::clicked, this, [this] { core_->OnWebSite(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { core_->OnCancel(); });
    followFocus_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
    for (const LinkText text : {LinkText::WebSite, LinkText::Page})
        Links(text)->OnLinkClick = [this, text](int, const std::string& shown) { core_->OnLinkClicked(text, shown); };
}

void WizardWindow::UpdateColours()
{
    // Values in the palette's link colour, greyed step entries in its
    // disabled text colour: each moved where the theme leaves it too faint
    // to read on the background behind it.
    const QColor values =
        ReadableOn(palette().color(QPalette::Active, QPalette::Link), BackgroundBehind(mainArea_), TextContrast);
    for (std::size_t i = 0; i < InformationRowCount; ++i) {
        if (InformationRows[i].IsLink || !InformationRows[i].FromPad) continue;
        QPalette colours = rows_[i].Value->palette();
        colours.setColor(QPalette::WindowText, values);
        rows_[i].Value->setPalette(colours);
    }
    for (CaptionLabel* entry : stepEntries_) {
        QPalette colours = entry->palette();
        colours.setColor(QPalette::Disabled, QPalette::WindowText,
                         ReadableOn(palette().color(QPalette::Disabled, QPalette::WindowText), BackgroundBehind(entry),
                                    TextContrast));
        entry->setPalette(colours);
    }
}

void WizardWindow::FollowFocus(QWidget* now)
{
    if (!now || now->window() != this) return;
    const bool elsewhere = now != nextButton_ && (qobject_cast<QPushButton*>(now) || qobject_cast<LinkLabel*>(now));
    nextButton_->setDefault(!elsewhere);
}

std::string WizardWindow::WelcomeText()
{
    return quilvern::WelcomeText(build::PadInfoUrl);
}

void WizardWindow::Apply(const RecordingPage& state)
{
    // Texts before visibility, texts with links before their place holders:
    // the same order the steps use. Opened addresses are not opened again.
    if (state.WindowTitle) SetWindowTitle(*state.WindowTitle);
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
        for (const auto& [number, markup] : links.Placeholders) FillPlaceholder(text, number, markup);
    }
    if (state.PageTextShown) ShowPageText(*state.PageTextShown);
    if (state.ProgressShown) ShowProgress(*state.ProgressShown);
    for (const auto& [button, shown] : state.ButtonsShown) ShowButton(button, shown);
    for (const auto& [button, enabled] : state.ButtonsEnabled) EnableButton(button, enabled);
    for (const auto& [choice, checked] : state.ChoicesChecked) CheckChoice(choice, checked);
    for (const auto& [choice, shown] : state.ChoicesShown) ShowChoice(choice, shown);
    for (StepEntry entry : state.StepsDone) MarkStepDone(entry);
    for (StepEntry entry : state.StepsFailed) MarkStepFailed(entry);
    for (StepEntry entry : state.StepsSkipped) MarkStepSkipped(entry);
    if (!state.ProgressReports.empty())
        SetProgress(state.ProgressReports.back().Maximum, state.ProgressReports.back().Position);
    if (state.WindowShown) ShowWindow();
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
    // A click on Next while a transfer runs leaves the focus off the buttons.
    if (stepRunning_) return;
    if (!nextButton_->isHidden() && nextButton_->isEnabled()) nextButton_->setFocus(Qt::TabFocusReason);
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void WizardWindow::changeEvent(QEvent* event)
{
    // Activation gives the focus back without a keyboard reason; it stays shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) setAttribute(Qt::WA_KeyboardFocusChange);
    if (event->type() == QEvent::PaletteChange && nextButton_) UpdateColours();
    if (event->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen)); });
    QWidget::changeEvent(event);
}

void WizardWindow::resizeEvent(QResizeEvent* event)
{
    // Back to the one size the page is laid out for (see BuildControls).
    if (event->size() != WindowSize && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        QTimer::singleShot(0, this, [this] { resize(WindowSize); });
    QWidget::resizeEvent(event);
}

void WizardWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager as much as by Cancel.
    core_->OnWindowClosing();
    QWidget::closeEvent(event);
}

void WizardWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys no control took: Enter presses the focused button, else the
    // default one; Escape is Cancel while Cancel can be clicked, and Finish
    // on the finish page.
    const int key = event->key();
    auto clickable = [](const QPushButton* button) { return button->isVisible() && button->isEnabled(); };
    // Pressed to get going, or twice: never a cancel of what runs.
    if (stepRunning_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* button = focused && focused->hasFocus() && clickable(focused) ? focused : nextButton_;
        if (clickable(button)) button->click();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // On the finish page Escape closes the wizard as Finish does.
        if (clickable(cancelButton_))
            cancelButton_->click();
        else if (core_->Record().NextStep == Step::Closing && clickable(nextButton_))
            nextButton_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

const WizardWindow::RowControls* WizardWindow::RowOf(TextLine line) const
{
    for (std::size_t i = 0; i < InformationRowCount; ++i)
        if (!InformationRows[i].IsLink && InformationRows[i].Line == line) return &rows_[i];
    return nullptr;
}

const WizardWindow::RowControls* WizardWindow::RowOf(LinkText text) const
{
    for (std::size_t i = 0; i < InformationRowCount; ++i)
        if (InformationRows[i].IsLink && InformationRows[i].Link == text) return &rows_[i];
    return nullptr;
}

QLabel* WizardWindow::LineLabel(TextLine line) const
{
    if (QLabel* label = CaptionLine(line)) return label;
    return ValueLine(line);
}

CaptionLabel* WizardWindow::CaptionLine(TextLine line) const
{
    switch (line) {
    case TextLine::Title: return titleLine_;
    case TextLine::StepHeadline: return stepHeadline_;
    case TextLine::Hint: return hintLine_;
    case TextLine::ProgressDetail: return progressDetail_;
    default: return nullptr;
    }
}

ValueLabel* WizardWindow::ValueLine(TextLine line) const
{
    if (line == TextLine::Message) return messageLine_;
    const RowControls* row = RowOf(line);
    return row ? static_cast<ValueLabel*>(row->Value) : nullptr;
}

CaptionLabel* WizardWindow::RowCaption(TextLine line) const
{
    const RowControls* row = RowOf(line);
    return row ? row->Caption : nullptr;
}

CaptionLabel* WizardWindow::RowCaption(LinkText text) const
{
    const RowControls* row = RowOf(text);
    return row ? row->Caption : nullptr;
}

QPushButton* WizardWindow::ButtonFor(Button button) const
{
    switch (button) {
    case Button::Next: return nextButton_;
    case Button::Cancel: return cancelButton_;
    case Button::WebSite: return webSiteButton_;
    }
    return nullptr;
}

LinkLabel* WizardWindow::Links(LinkText text) const
{
    if (text == LinkText::Page) return pageText_;
    const RowControls* row = RowOf(text);
    return row ? static_cast<LinkLabel*>(row->Value) : nullptr;
}

void WizardWindow::SetWindowTitle(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(DisplayUtf8(caption)));
}

void WizardWindow::ShowText(TextLine line, const SharedText& text)
{
    QLabel* label = LineLabel(line);
    // The hint stays hidden under the progress bar until the bar goes; the
    // line below the bar shows only with it.
    if (line == TextLine::ProgressDetail)
        label->setVisible(!downloadProgress_->isHidden() && !text.Empty());
    else
        label->setVisible(line != TextLine::Hint || downloadProgress_->isHidden());
    SetLabelText(label, text.View());
    if (line == TextLine::Message) FitScrollingRows();
    KeepCoveredFromFocus();
    if (line == TextLine::Message || line == TextLine::StepHeadline) AnnounceStatus(label);
}

void WizardWindow::ClearText(TextLine line)
{
    SetLabelText(LineLabel(line), {});
    if (line == TextLine::Message) {
        FitScrollingRows();
        AnnounceStatus(nullptr);
    }
}

void WizardWindow::AnnounceStatus(QWidget* changed)
{
    // What the page says now: its message; without one, the page text it
    // shows (the instructions name the saved file's folder); else what the
    // wizard is doing.
    QString status = messageLine_->text().trimmed();
    if (status.isEmpty() && !pageText_->isHidden()) {
        // A screenful: a reader does not want the whole of a long remark
        // with each change.
        constexpr qsizetype spoken = 2000;
        status = QString::fromStdString(pageText_->PlainText()).trimmed();
        if (status.size() > spoken) status = status.left(spoken) + QChar(0x2026);
    }
    if (status.isEmpty()) status = stepHeadline_->text();
    AnnounceTextChange(changed, status, {nextButton_, cancelButton_, webSiteButton_, this});
}

void WizardWindow::ShowDate(TextLine line, const CalendarDate& date)
{
    ShowText(line, ShortDateText(date));
}

void WizardWindow::SetButtonCaption(Button button, const std::string& caption)
{
    ButtonFor(button)->setText(QString::fromStdString(caption));
    ButtonFor(button)->setAccessibleName(SpokenButtonName(ButtonFor(button)->text()));
}

void WizardWindow::ShowButton(Button button, bool shown)
{
    ButtonFor(button)->setVisible(shown);
}

void WizardWindow::EnableButton(Button button, bool enabled)
{
    ButtonFor(button)->setEnabled(enabled);
}

QCheckBox* WizardWindow::ChoiceBox(Choice choice) const
{
    switch (choice) {
    case Choice::SkipVersion: return skipVersionBox_;
    }
    return nullptr;
}

void WizardWindow::ShowChoice(Choice choice, bool shown)
{
    ChoiceBox(choice)->setVisible(shown);
}

void WizardWindow::CheckChoice(Choice choice, bool checked)
{
    ChoiceBox(choice)->setChecked(checked);
}

bool WizardWindow::IsChecked(Choice choice) const
{
    return ChoiceBox(choice)->isChecked();
}

void WizardWindow::MarkStepDone(StepEntry entry)
{
    stepMarks_[entry]->SetKind(VectorPicture::Kind::Tick);
}

void WizardWindow::MarkStepFailed(StepEntry entry)
{
    stepMarks_[entry]->SetKind(VectorPicture::Kind::Cross);
}

void WizardWindow::MarkStepSkipped(StepEntry entry)
{
    stepEntries_[entry]->setEnabled(false);
}

void WizardWindow::SetLinkText(LinkText text, std::string markup)
{
    Links(text)->SetMarkup(std::move(markup));
}

void WizardWindow::FillPlaceholder(LinkText text, int number, std::string markup)
{
    Links(text)->FillPlaceholder(number, markup);
    if (text == LinkText::Page && !pageText_->isHidden()) AnnounceStatus(pageText_);
}

void WizardWindow::SetPageTextArea(PageTextArea area)
{
    // Over the information rows and the message line, or down to the message line.
    pageText_->resize(pageText_->width(),
                      area == PageTextArea::Tall ? PageTextPlace.height() : PageTextAboveMessageHeight);
    KeepCoveredFromFocus();
}

void WizardWindow::ShowPageText(bool shown)
{
    pageText_->setVisible(shown);
    // The page text covers the information rows.
    if (shown) pageText_->raise();
    KeepCoveredFromFocus();
    AnnounceStatus(shown ? pageText_ : nullptr);
}

void WizardWindow::KeepCoveredFromFocus()
{
    // The instructions and thank-you texts lie over the web site row: a
    // link no one sees takes neither the Tab key nor Enter.
    LinkLabel* webSite = Links(LinkText::WebSite);
    const bool covered = !pageText_->isHidden() && pageText_->geometry().intersects(webSite->geometry());
    webSite->setVisible(!covered);
    // So are the change notes, which take the keys when they scroll; they
    // show again once uncovered, if they showed before.
    for (std::size_t i = 0; i < InformationRowCount; ++i) {
        if (!InformationRows[i].Scrolls) continue;
        QWidget* notes = rows_[i].Value;
        const bool under = !pageText_->isHidden() && pageText_->geometry().intersects(notes->geometry());
        if (under && notes->isVisibleTo(mainArea_)) {
            notes->hide();
            notes->setProperty(HiddenUnderPageText, true);
        } else if (!under && notes->property(HiddenUnderPageText).toBool()) {
            notes->show();
            notes->setProperty(HiddenUnderPageText, false);
        }
    }
}

void WizardWindow::FitScrollingRows()
{
    int bottom = MessageLinePlace.top();
    if (!messageLine_->text().isEmpty())
        bottom = std::max(bottom, MessageLinePlace.top() + messageLine_->FirstLineTop() -
                                      QFontMetrics(messageLine_->font()).lineSpacing() / 3);
    for (std::size_t i = 0; i < InformationRowCount; ++i) {
        const InformationRow& row = InformationRows[i];
        if (!row.Scrolls) continue;
        auto* value = static_cast<ValueLabel*>(rows_[i].Value);
        QRect place = value->Row();
        const int height = std::max(RowHeight(value->font(), row.Lines), bottom - place.top());
        if (place.height() == height) continue;
        place.setHeight(height);
        value->SetRow(place);
    }
}

void WizardWindow::ShowProgress(bool shown)
{
    progressShown_ = shown;
    ShowBar(shown || stepRunning_);
    if (shown) {
        // Busy from the start: a server that keeps the first byte waiting
        // shows as working, not as a bar stuck at 0 %.
        downloadProgress_->setRange(0, 0);
        downloadProgress_->setTextVisible(false);
    }
}

void WizardWindow::ShowBar(bool shown)
{
    downloadProgress_->setVisible(shown);
    // The bar takes the hint line's place: the hint is hidden beneath it, so
    // that assistive technology does not report it as showing.
    hintLine_->setVisible(!shown);
    if (shown) {
        downloadProgress_->raise();
    } else {
        progressDetail_->hide();
        downloadProgress_->setRange(0, 100);
    }
}

void WizardWindow::SetProgress(int maximum, int position)
{
    if (maximum <= 0) {
        // The size is not known: a busy bar, no share to show.
        downloadProgress_->setRange(0, 0);
        downloadProgress_->setTextVisible(false);
        return;
    }
    // In per cent, as shown and as assistive technology reads it.
    downloadProgress_->setRange(0, 100);
    downloadProgress_->setTextVisible(true);
    downloadProgress_->setValue(static_cast<int>(static_cast<long long>(position) * 100 / maximum));
}

void WizardWindow::ShowTransferRunning(bool running)
{
    if (running == stepRunning_) return;
    stepRunning_ = running;
    const std::array<QPushButton*, 3> buttons = {nextButton_, cancelButton_, webSiteButton_};
    if (running) {
        setCursor(Qt::BusyCursor);
        // Every transfer shows it is busy from its start, also the PAD
        // file's and the probes' (in the hint's place, whose "click Next"
        // does not hold meanwhile).
        if (!progressShown_) {
            ShowBar(true);
            downloadProgress_->setRange(0, 0);
            downloadProgress_->setTextVisible(false);
        }
        // A disabled Next hands the focus to Cancel, where Enter or Space
        // would cancel: it rests on the window, where no key presses a
        // button (the bar takes no focus it could not show).
        setFocus(Qt::OtherFocusReason);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttonFocus_[i] = buttons[i]->focusPolicy();
            buttons[i]->setFocusPolicy(Qt::NoFocus);
        }
    } else {
        if (!progressShown_) ShowBar(false);
        for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->setFocusPolicy(buttonFocus_[i]);
        unsetCursor();
        FocusDefaultButton();
    }
}

bool WizardWindow::CanCancel() const
{
    // Hidden (a silent check before the window appears), nobody can.
    return isVisible();
}

void WizardWindow::ShowWindow()
{
    // A silent check that finds an update appears over whatever the user is
    // doing: raised, but not given the keyboard, so that keys typed into
    // another program never reach it.
    if (core_->Record().Silent) setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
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
    KeepDialogSettingsIn(core_->Record().RunFolder);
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

void WizardWindow::WaitForMessages(std::chrono::milliseconds most)
{
    // The event loop sleeps until something comes: a screen reader's
    // question is answered at once, not at the next look at the transfer.
    QEventLoop loop;
    QTimer::singleShot(most, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace quilvern
