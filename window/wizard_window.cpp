#include "window/wizard_window.h"

#include "build_settings.h"
#include "steps/recording_page.h"
#include "steps/wizard_texts.h"
#include "text/display_text.h"
#include "transfer/dialog_position.h"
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
// beneath them (Label17 lies over the welcome text's link).
TLabel* MakeLabel(QWidget* parent, int left, int top, const char* caption, int width = 0, int height = 0)
{
    auto* label = new TLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(QString::fromUtf8(caption));
    if (width > 0) {
        label->setGeometry(left, top, width, height);
    } else {
        // Captions without a size grow with their text.
        label->AutoSize = true;
        label->move(left, top);
        label->adjustSize();
    }
    return label;
}

// A value row: cut values end in "…" with the whole value as tooltip.
QLabel* MakeValueLabel(QWidget* parent, int left, int top, const char* caption, int width, int height)
{
    auto* label = new TValueLabel(parent);
    label->setText(QString::fromUtf8(caption));
    label->setGeometry(left, top, width, height);
    return label;
}

void SetBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (const auto* sized = dynamic_cast<const TLabel*>(label); sized && sized->AutoSize) label->adjustSize();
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

// Pictures live in the wizard library's resources, which a static library
// must register itself.
static void RegisterWizardResources()
{
    Q_INIT_RESOURCE(resources);
}

void SetLabelCaption(QLabel* label, const std::string& text)
{
    // A label is given at most what it can show (a caption that grows with
    // its text, what its panel can), so a 16 MiB value costs no more than a
    // short one.
    const auto* sized = dynamic_cast<const TLabel*>(label);
    const bool autoSize = sized && sized->AutoSize;
    label->setText(LabelText(DisplayUtf8Within(text, LabelDisplayBound(*label, autoSize))));
    if (autoSize) label->adjustSize();
    if (auto* value = dynamic_cast<TValueLabel*>(label)) value->IsCut();  // sets its tooltip now
}

std::string ShortDateText(const CalendarDate& date)
{
    return QLocale::system().toString(QDate(date.Year, date.Month, date.Day), QLocale::ShortFormat).toStdString();
}

TForm1::TForm1(StartInfo start, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownCore_(std::make_unique<WizardCore>(*this, std::move(start))), core_(ownCore_.get())
{
    RegisterWizardResources();
    BuildControls();
    FormCreate();
}

TForm1::TForm1(WizardCore& core, const RecordingPage& state, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), core_(&core)
{
    RegisterWizardResources();
    BuildControls();
    Apply(state);
}

TForm1::~TForm1() = default;

void TForm1::BuildControls()
{
    setWindowTitle(QStringLiteral("Program name Update Wizard"));
    setFont(WizardFont());
    setFixedSize(496, 360);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Integer halves of the differences, from the work area's corner.
        const QRect area = screen->availableGeometry();
        const DialogPosition at = CentredDialogPosition(area.width(), area.height(), width(), height());
        move(area.topLeft() + QPoint(at.Left, at.Top));
    }
    InstallWindowAccessibility();

    Panel2 = MakePanel(this, {0, 0, 496, 59});
    Panel2->setAutoFillBackground(true);
    {
        QPalette palette = Panel2->palette();
        palette.setColor(QPalette::Window, Qt::white);
        Panel2->setPalette(palette);
    }
    Label3 = MakeLabel(Panel2, 8, 12, "Title");
    Label1 = MakeLabel(Panel2, 8, 32, "Subtitle");
    SetBold(Label1);
    Image1 = MakePicture(Panel2, {441, 5, 48, 48}, ":/quilvern/ticked_box.png");
    Bevel2 = MakeBevel(this, {0, 59, 496, 2}, QFrame::HLine);

    Panel4 = MakePanel(this, {0, 61, 153, 259});
    Label11 = MakeLabel(Panel4, 32, 24, "Verify connection");
    Label15 = MakeLabel(Panel4, 32, 56, "Get PAD information");
    Label18 = MakeLabel(Panel4, 32, 88, "Compare versions");
    Label19 = MakeLabel(Panel4, 32, 120, "Download update");
    Label20 = MakeLabel(Panel4, 32, 152, "View instructions");
    Image2 = MakePicture(Panel4, {7, 16, 24, 24}, ":/quilvern/tick.png");
    Image2->hide();
    Image3 = MakePicture(Panel4, {7, 48, 24, 24});
    Image4 = MakePicture(Panel4, {7, 80, 24, 24});
    Image5 = MakePicture(Panel4, {7, 112, 24, 24});
    Image6 = MakePicture(Panel4, {7, 144, 24, 24});
    DescribeStepMark(Image2, Label11);
    DescribeStepMark(Image3, Label15);
    DescribeStepMark(Image4, Label18);
    DescribeStepMark(Image5, Label19);
    DescribeStepMark(Image6, Label20);
    Image1->setAccessibleName(QStringLiteral("Quilvern Update Wizard"));
    Bevel4 = MakeBevel(this, {153, 61, 2, 259}, QFrame::VLine);

    Panel3 = MakePanel(this, {155, 61, 341, 259});
    Label2 = MakeLabel(Panel3, 8, 17, "Your version:");
    Label9 = MakeValueLabel(Panel3, 80, 17, "unknown", 250, 13);
    SetBold(Label9);
    Bevel3 = MakeBevel(Panel3, {8, 37, 321, 1}, QFrame::HLine);
    Label5 = MakeLabel(Panel3, 8, 47, "PAD version:");
    Label4 = MakeValueLabel(Panel3, 80, 47, "unknown", 250, 13);
    SetBold(Label4);
    Label6 = MakeLabel(Panel3, 8, 63, "Release date:");
    Label7 = MakeValueLabel(Panel3, 80, 63, "unknown", 250, 13);
    Label21 = MakeLabel(Panel3, 8, 79, "File name:");
    Label22 = MakeValueLabel(Panel3, 80, 79, "unknown", 250, 13);
    Label12 = MakeLabel(Panel3, 8, 95, "File size:");
    Label13 = MakeValueLabel(Panel3, 80, 95, "unknown", 250, 13);
    Label14 = MakeLabel(Panel3, 8, 111, "Web site:");
    JvLinkLabel1 = new TJvLinkLabel(Panel3);
    JvLinkLabel1->setGeometry(80, 111, 249, 13);
    SetColour(JvLinkLabel1, HotLight);
    JvLinkLabel1->SetAutoHeight(true, 1);
    Label8 = MakeLabel(Panel3, 8, 127, "Changes:");
    Label10 = MakeValueLabel(Panel3, 80, 127, "", 250, 50);
    Label10->setWordWrap(true);
    Label10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The instructions and thank-you texts (8,16, height 153) cover the
    // change notes' upper part; no row may show half below them.
    static_cast<TValueLabel*>(Label10)->SetTextHeight(16 + 153 - 127);
    for (QLabel* value : {Label4, Label7, Label22, Label13, Label10}) {
        SetColour(value, HotLight);
        value->hide();
    }

    JvLinkLabel2 = new TJvLinkLabel(Panel3);
    JvLinkLabel2->setGeometry(8, 16, 321, 200);
    JvLinkLabel2->SetCaption(WelcomeText());
    JvLinkLabel2->raise();

    Label17 = MakeLabel(Panel3, 8, 176, "", 321, 41);
    SetBold(Label17);
    Label17->setWordWrap(true);
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label16 = MakeLabel(Panel3, 8, 231, "To continue, click Next.");
    ProgressBar1 = new QProgressBar(Panel3);
    ProgressBar1->setGeometry(8, 231, 321, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(Label19->text());
    ProgressBar1->hide();

    Bevel1 = MakeBevel(this, {0, 320, 496, 2}, QFrame::HLine);
    Panel1 = MakePanel(this, {0, 322, 496, 38});
    Button2 = MakeButton(Panel1, {328, 10, 75, 21}, "Next >");
    Button3 = MakeButton(Panel1, {412, 10, 75, 21}, "Cancel");
    Button1 = MakeButton(Panel1, {412, 10, 75, 21}, "Web site");
    Button1->hide();
    // Enter presses Next (later Finish); its focus shows from the start.
    Button2->setDefault(true);
    FocusDefaultButton();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    JvLinkLabel1->OnLinkClick = [this](int number, const std::string& text) {
        JvLinkLabel2LinkClick(JvLinkLabel1, number, text);
    };
    JvLinkLabel2->OnLinkClick = [this](int number, const std::string& text) {
        JvLinkLabel2LinkClick(JvLinkLabel2, number, text);
    };
}

std::string TForm1::WelcomeText()
{
    return ::WelcomeText(quilvern::build::PadInfoUrl);
}

void TForm1::Apply(const RecordingPage& state)
{
    // Texts before visibility, rich texts before their place holders: the
    // same order the steps use. Opened addresses are not opened again.
    if (state.Caption) SetCaption(*state.Caption);
    for (const auto& [control, text] : state.Texts) {
        if (qobject_cast<QPushButton*>(Widget(control)))
            SetButtonCaption(control, text);
        else if (const auto date = state.Dates.find(control); date != state.Dates.end())
            SetLabelText(control, ShortDate(date->second));
        else
            SetLabelText(control, text);
    }
    for (const auto& [label, rich] : state.Rich) {
        if (rich.Height) SetRichHeight(label, *rich.Height);
        if (rich.Text) SetRichText(label, *rich.Text);
        for (const auto& [number, markup] : rich.Dynamic) UpdateDynamicTag(label, number, markup);
    }
    for (const auto& [control, visible] : state.Visible) SetVisible(control, visible);
    for (const auto& [control, enabled] : state.Enabled) SetEnabled(control, enabled);
    for (int entry : state.Marks) MarkStep(entry);
    if (!state.ProgressReports.empty())
        SetProgress(state.ProgressReports.back().Maximum, state.ProgressReports.back().Position);
    if (state.WindowShown) show();
    for (const auto& text : state.ErrorBoxes) ShowErrorBox(text);
}

void TForm1::FormCreate()
{
    core_->Start();
    FocusDefaultButton();
}

void TForm1::Button1Click()
{
    core_->OnWebSite();
}

void TForm1::Button2Click()
{
    core_->OnNext();
    FocusDefaultButton();
}

void TForm1::FocusDefaultButton()
{
    // After the steps have run (a disabled Next hands the focus on, a hidden
    // Cancel hands it to Web site), Enter and the focus are Next's again.
    // Shown as keyboard focus, as in a dialog, not only once Tab is pressed.
    if (!Button2->isHidden() && Button2->isEnabled()) Button2->setFocus(Qt::TabFocusReason);
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void TForm1::changeEvent(QEvent* event)
{
    // Activation gives the focus back without a keyboard reason; it stays shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::changeEvent(event);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Keys no control took: Enter presses the focused button, else the
    // default one; Escape is Cancel while Cancel can be clicked.
    const int key = event->key();
    auto clickable = [](const QPushButton* button) { return button->isVisible() && button->isEnabled(); };
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* button = focused && focused->hasFocus() && clickable(focused) ? focused : Button2;
        if (clickable(button)) button->click();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (clickable(Button3)) Button3->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::Button3Click()
{
    core_->OnCancel();
}

void TForm1::JvLinkLabel2LinkClick(TJvLinkLabel* sender, int /*linkNumber*/, const std::string& linkText)
{
    core_->OnLinkClicked(sender == JvLinkLabel1 ? Control::JvLinkLabel1 : Control::JvLinkLabel2, linkText);
}

void TForm1::AdvanceWizard()
{
    core_->AdvanceWizard();
}

bool TForm1::RunStep(int step)
{
    return core_->RunStep(static_cast<Step>(step));
}

void TForm1::ShowLabelText(QLabel* label, const std::string& text)
{
    for (Control control : {Control::Label1, Control::Label3, Control::Label4, Control::Label7, Control::Label9,
                            Control::Label10, Control::Label13, Control::Label16, Control::Label17, Control::Label18,
                            Control::Label19, Control::Label20, Control::Label22}) {
        if (Widget(control) == label) return core_->ShowLabelText(control, text);
    }
    throw std::logic_error("ShowLabelText: not a label the steps write");
}

void TForm1::OpenUrl(const std::string& address)
{
    core_->OpenUrl(address);
}

bool TForm1::ReadPadFields()
{
    return core_->ReadPadFields();
}

bool TForm1::DownloadFile(const std::string& address, const std::string& destination, bool withProgress)
{
    return core_->DownloadFile(address, destination, withProgress);
}

bool TForm1::DownloadProgress(std::uint64_t progress, std::uint64_t progressMax)
{
    return core_->DownloadProgress(progress, progressMax);
}

std::string TForm1::BrowseForFolder(const std::string& title, int flags)
{
    return core_->BrowseForFolder(title, flags);
}

QWidget* TForm1::Widget(Control control) const
{
    switch (control) {
    case Control::Label1: return Label1;
    case Control::Label3: return Label3;
    case Control::Label4: return Label4;
    case Control::Label7: return Label7;
    case Control::Label9: return Label9;
    case Control::Label10: return Label10;
    case Control::Label13: return Label13;
    case Control::Label16: return Label16;
    case Control::Label17: return Label17;
    case Control::Label18: return Label18;
    case Control::Label19: return Label19;
    case Control::Label20: return Label20;
    case Control::Label22: return Label22;
    case Control::JvLinkLabel1: return JvLinkLabel1;
    case Control::JvLinkLabel2: return JvLinkLabel2;
    case Control::ProgressBar1: return ProgressBar1;
    case Control::Button1: return Button1;
    case Control::Button2: return Button2;
    case Control::Button3: return Button3;
    }
    return nullptr;
}

TJvLinkLabel* TForm1::RichLabel(Control control) const
{
    return control == Control::JvLinkLabel1 ? JvLinkLabel1 : JvLinkLabel2;
}

void TForm1::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(DisplayUtf8(caption)));
}

void TForm1::SetLabelText(Control label, const std::string& text)
{
    if (auto* shown = qobject_cast<QLabel*>(Widget(label))) SetLabelCaption(shown, text);
}

void TForm1::SetButtonCaption(Control button, const std::string& caption)
{
    if (auto* shown = qobject_cast<QPushButton*>(Widget(button))) shown->setText(QString::fromStdString(caption));
}

void TForm1::SetVisible(Control control, bool visible)
{
    QWidget* widget = Widget(control);
    widget->setVisible(visible);
    // The rich text covers the information rows, the bar the hint line.
    if (visible && (control == Control::JvLinkLabel2 || control == Control::ProgressBar1)) widget->raise();
}

void TForm1::SetEnabled(Control control, bool enabled)
{
    Widget(control)->setEnabled(enabled);
}

void TForm1::MarkStep(int entry)
{
    if (entry == 1) {
        Image2->setVisible(true);
        return;
    }
    QLabel* marks[] = {Image3, Image4, Image5, Image6};
    if (entry >= 2 && entry <= 5) marks[entry - 2]->setPixmap(Image2->pixmap());
}

void TForm1::SetRichText(Control label, const std::string& markup)
{
    RichLabel(label)->SetCaption(markup);
}

void TForm1::SetRichHeight(Control label, int height)
{
    TJvLinkLabel* rich = RichLabel(label);
    rich->resize(rich->width(), height);
}

void TForm1::UpdateDynamicTag(Control label, int number, const std::string& markup)
{
    RichLabel(label)->UpdateDynamicTag(number, markup);
}

void TForm1::SetProgress(int maximum, int position)
{
    ProgressBar1->setMaximum(maximum);
    ProgressBar1->setValue(position);
}

std::string TForm1::ShortDate(const CalendarDate& date)
{
    return ShortDateText(date);
}

void TForm1::ShowWindow()
{
    show();
}

void TForm1::CloseWindow()
{
    close();
}

void TForm1::ShowErrorBox(const std::string& text)
{
    Desktop().ShowErrorBox(this, text);
}

std::string TForm1::ChooseFolder(const std::string& prompt)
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

void TForm1::OpenAddress(const std::string& address)
{
    Desktop().OpenAddress(address);
}

void TForm1::ProcessMessages()
{
    QCoreApplication::processEvents();
}
