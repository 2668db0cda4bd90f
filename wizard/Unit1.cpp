/*
 * Builds a fixed-size wizard window in code and supplies what its steps need: showing text,
 * ticking entries, reading PAD fields, downloading and asking for a folder. Construction and each
 * Next click lead to TForm1::AdvanceWizard, which hands the window to the free function of the
 * same name. Results are kept in the run record Ini, which the button handlers also use; Cancel
 * sets a flag there that DownloadProgress passes back to a running transfer. Showing text and
 * downloading process window events, so clicks can arrive in mid-step, and driving_ keeps a second
 * run out. The controls must exist before the first step runs.
 */
#include "Unit1.h"

#include "build_settings.h"
#include "connection_check.h"
#include "dialog_position.h"
#include "display_text.h"
#include "error_message.h"
#include "existing_file.h"
#include "link_label.h"
#include "link_markup.h"
#include "pad_fields.h"
#include "process_end.h"
#include "run_record.h"
#include "seams.h"
#include "run_folder.h"
#include "text_routines.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <climits>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// The system's hot-light colour, used for values.
const QColor HotLight(0, 102, 204);

// Real PAD files are a few kilobytes; this keeps an endless answer off the
// user's disk.
constexpr std::uint64_t MaxPadFileBytes = 16ull * 1024 * 1024;

// The longest a PAD file or probe download may take in all.
constexpr long DownloadWithoutProgressSeconds = 120;

// Prepares raw bytes for a label: DisplayUtf8 first, then the CR of each CR LF pair is dropped and
// the LF kept, so "a\r\nb" becomes "a\nb". A CR without an LF after it stays, also when it is the
// last character.
QString LabelText(const std::string& bytes)
{
    // A CR LF pair breaks the line, as the messages expect; one pass, since
    // change notes from a PAD file may be long.
    const std::string text = DisplayUtf8(bytes);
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
// downloaded files.
QLabel* MakeLabel(QWidget* parent, int left, int top, const char* caption, int width = 0, int height = 0)
{
    auto* label = new QLabel(parent);
    // The format is set before the text, so that not even the first caption is examined for
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(caption));
    if (width > 0) {
        label->setGeometry(left, top, width, height);
    } else {
        // Captions without a size grow with their text.
        label->setProperty("autoSize", true);
        label->move(left, top);
        label->adjustSize();
    }
    return label;
}

void SetBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Bold text is usually wider, so a label that grows with its text must be measured again or
    // its end would be cut off.
    if (label->property("autoSize").toBool()) label->adjustSize();
}

// Changes the text colour alone: the widget's palette is copied, one role replaced and the copy
// set, which leaves the other colours as they were.
void SetColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Without a resource the label stays empty but keeps its place; MarkStep later puts the tick into
// such labels.
QLabel* MakePicture(QWidget* parent, const QRect& geometry, const char* resource = nullptr)
{
    auto* picture = new QLabel(parent);
    picture->setTextFormat(Qt::PlainText);
    picture->setGeometry(geometry);
    if (resource) picture->setPixmap(QPixmap(QString::fromUtf8(resource)));
    return picture;
}

QPushButton* MakeButton(QWidget* parent, const QRect& geometry, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// Addresses from a downloaded PAD file may only lead to a web or ftp page:
// anything else (a local program, another scheme) is not opened.
bool IsWebAddress(const std::string& address)
{
    const std::string lower = LowerCaseAscii(address);
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("ftp://");
}

}  // namespace

// Pictures live in the wizard library's resources, which a static library
// must register itself.
static void RegisterWizardResources()
{
    // The macro declares a function at the place where it is used, so it cannot stand inside a
    // namespace; that is why this helper is static rather than in the unnamed namespace above.
    Q_INIT_RESOURCE(resources);
}

// Relies on the "autoSize" property that MakeLabel sets on captions built without a width. Labels
// with a fixed geometry lack it and keep their size, whatever the text.
void SetLabelCaption(QLabel* label, const std::string& text)
{
    label->setText(LabelText(text));
    if (label->property("autoSize").toBool()) label->adjustSize();
}

// The order matters: BuildControls loads pictures from the registered resources, and FormCreate
// runs steps that write to the controls. The window flags ask for a title bar without a system
// menu or close button.
TForm1::TForm1(StartInfo start, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), start_(std::move(start))
{
    RegisterWizardResources();
    BuildControls();
    FormCreate();
}

// The controls are children of the window or of its panels, so Qt deletes them along with it.
TForm1::~TForm1() = default;

// Lays the window out in fixed pixels that must add up to 496 by 360. Downwards: header 59, rule
// 2, middle 259, rule 2, button bar 38. Across the middle: step list 153, rule 2, main area 341.
// Changing one part means moving its neighbours too.
void TForm1::BuildControls()
{
    setWindowTitle(QStringLiteral("Program name Update Wizard"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(496, 360);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Half the window's size, 248 by 180, is taken off the centre of the usable screen area to
        // get the top left corner.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

    Panel2 = MakePanel(this, {0, 0, 496, 59});
    // A child widget does not paint its own background by default; without this the white set
    // below would not show.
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
    // Hidden, yet already holding the tick: MarkStep shows this label for entry 1 and copies its
    // picture for the other entries.
    Image2->hide();
    Image3 = MakePicture(Panel4, {7, 48, 24, 24});
    Image4 = MakePicture(Panel4, {7, 80, 24, 24});
    Image5 = MakePicture(Panel4, {7, 112, 24, 24});
    Image6 = MakePicture(Panel4, {7, 144, 24, 24});
    Bevel4 = MakeBevel(this, {153, 61, 2, 259}, QFrame::VLine);

    Panel3 = MakePanel(this, {155, 61, 341, 259});
    Label2 = MakeLabel(Panel3, 8, 17, "Your version:");
    Label9 = MakeLabel(Panel3, 80, 17, "unknown", 250, 13);
    SetBold(Label9);
    Bevel3 = MakeBevel(Panel3, {8, 37, 321, 1}, QFrame::HLine);
    Label5 = MakeLabel(Panel3, 8, 47, "PAD version:");
    Label4 = MakeLabel(Panel3, 80, 47, "unknown", 250, 13);
    SetBold(Label4);
    Label6 = MakeLabel(Panel3, 8, 63, "Release date:");
    Label7 = MakeLabel(Panel3, 80, 63, "unknown", 250, 13);
    Label21 = MakeLabel(Panel3, 8, 79, "File name:");
    Label22 = MakeLabel(Panel3, 80, 79, "unknown", 250, 13);
    Label12 = MakeLabel(Panel3, 8, 95, "File size:");
    Label13 = MakeLabel(Panel3, 80, 95, "unknown", 250, 13);
    Label14 = MakeLabel(Panel3, 8, 111, "Web site:");
    JvLinkLabel1 = new TJvLinkLabel(Panel3);
    JvLinkLabel1->setGeometry(80, 111, 249, 13);
    SetColour(JvLinkLabel1, HotLight);
    JvLinkLabel1->SetAutoHeight(true);
    Label8 = MakeLabel(Panel3, 8, 127, "Changes:");
    Label10 = MakeLabel(Panel3, 80, 127, "", 250, 50);
    Label10->setWordWrap(true);
    Label10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // These values stay hidden until ShowLabelText has something to show in them. Label9 is not in
    // the list and shows "unknown" from the start.
    for (QLabel* value : {Label4, Label7, Label22, Label13, Label10}) {
        SetColour(value, HotLight);
        value->hide();
    }

    JvLinkLabel2 = new TJvLinkLabel(Panel3);
    // Shares its area, y 16 to 216, with the information rows above, so the page text and the rows
    // are alternatives in the same place.
    JvLinkLabel2->setGeometry(8, 16, 321, 200);
    JvLinkLabel2->SetCaption(WelcomeText());
    JvLinkLabel2->raise();

    Label17 = MakeLabel(Panel3, 8, 176, "", 321, 41);
    SetBold(Label17);
    Label17->setWordWrap(true);
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label16 = MakeLabel(Panel3, 8, 231, "To continue, click Next.");
    ProgressBar1 = new QProgressBar(Panel3);
    // Starts at the same point as the hint in Label16, hence hidden at first.
    ProgressBar1->setGeometry(8, 231, 321, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    Bevel1 = MakeBevel(this, {0, 320, 496, 2}, QFrame::HLine);
    Panel1 = MakePanel(this, {0, 322, 496, 38});
    Button2 = MakeButton(Panel1, {328, 10, 75, 21}, "Next >");
    Button3 = MakeButton(Panel1, {412, 10, 75, 21}, "Cancel");
    // Has the same rectangle as Button3, so just one of the two should be visible at a time.
    Button1 = MakeButton(Panel1, {412, 10, 75, 21}, "Web site");
    Button1->hide();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Both link labels lead to one handler; each passes itself as the sender, because the handler
    // checks addresses from JvLinkLabel1 and not those from JvLinkLabel2.
    JvLinkLabel1->OnLinkClick = [this](int number, const std::string& text) {
        JvLinkLabel2LinkClick(JvLinkLabel1, number, text);
    };
    JvLinkLabel2->OnLinkClick = [this](int number, const std::string& text) {
        JvLinkLabel2LinkClick(JvLinkLabel2, number, text);
    };
}

// Joins the pieces into one markup text, with a CR LF after each piece. The two dynamic tags are
// left in the result as place holders for the program's name.
std::string TForm1::WelcomeText()
{
    const std::string pieces[] = {
        "<b>Welcome to the Quilvern update wizard.</b>",
        "<p>",
        "This wizard has been designed to help you update <dynamic> to the latest release. ",
        "Update information will be retrieved from the online PAD file for <dynamic>.",
        "<p>",
        std::string("The Portable Application Description, or PAD for short, is a data set that is used by "
                    "shareware authors to disseminate information to anyone interested in their software products."),
        "<p>",
        "For more information about PAD, please visit<br>",
        std::string("<link>") + quilvern::build::PadInfoUrl + "</link>. ",
        "<p>",
        "Before you continue make sure you have an Internet connection.",
    };
    std::string text;
    for (const auto& piece : pieces) text += piece + "\r\n";
    return text;
}

void TForm1::ShowError(const std::exception& error)
{
    // The window appears with the error, also in silent mode; the step runs
    // again on the next Next.
    show();
    // The window is shown first, so that the box has a visible owner. The call goes through
    // Desktop(), whose functions can be replaced.
    Desktop().ShowErrorBox(this, ErrorBoxText(error.what()));
}

void TForm1::FormCreate()
{
    // Must come before the steps, since DownloadFile builds its fallback path from this folder.
    Ini.TempFolder = StartRunFolder();
    try {
        AdvanceWizard();
    } catch (const std::exception& error) {
        // Caught here because an exception leaving the constructor would destroy the window before
        // it could show the message.
        ShowError(error);
    }
}

void TForm1::Button1Click()
{
    // InfoUrl was read from the PAD file, hence the check. The window closes whether or not the
    // address was opened.
    if (IsWebAddress(Ini.InfoUrl)) OpenUrl(Ini.InfoUrl);
    close();
}

// Errors must end here, as an exception may not travel through Qt's event loop. By the time the
// message shows, driving_ is false again, so another click can retry the step.
void TForm1::Button2Click()
{
    try {
        AdvanceWizard();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TForm1::Button3Click()
{
    // Set before closing, so that a transfer running further down the call stack finds it when
    // DownloadProgress returns.
    Ini.Cancelled = true;
    close();
}

void TForm1::JvLinkLabel2LinkClick(TJvLinkLabel* sender, int /*linkNumber*/, const std::string& linkText)
{
    // The web site row shows an address from the downloaded PAD file.
    if (sender == JvLinkLabel1 && !IsWebAddress(linkText)) return;
    OpenUrl(linkText);
}

void TForm1::AdvanceWizard()
{
    // A Next click that arrives while the steps process messages is ignored:
    // a second driver inside a running step would run the steps twice.
    if (driving_) return;
    driving_ = true;
    // Clears the flag on every way out, exceptions included. Were it left set after a failed step,
    // each later Next click would be ignored.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{driving_};
    ::AdvanceWizard(*this);
}

void TForm1::CloseWindow()
{
    close();
}

// Skipping an empty text keeps a hidden label hidden and an earlier value in place. Processing
// events repaints the window during a long step, but also lets clicks in, so callers must expect
// handlers to run here.
void TForm1::ShowLabelText(QLabel* label, const std::string& text)
{
    if (text.empty()) return;
    label->setVisible(true);
    SetLabelCaption(label, text);
    QCoreApplication::processEvents();
}

void TForm1::MarkStep(int entry)
{
    if (entry == 1) {
        Image2->setVisible(true);
        return;
    }
    // Entries 2 to 5 map to indexes 0 to 3; entry 3, for example, gives marks[1], which is Image4.
    // Numbers outside 1 to 5 change nothing.
    QLabel* marks[] = {Image3, Image4, Image5, Image6};
    if (entry >= 2 && entry <= 5) marks[entry - 2]->setPixmap(Image2->pixmap());
}

void TForm1::OpenUrl(const std::string& address)
{
    if (address.empty()) return;
    Desktop().OpenAddress(address);
}

// Copies the fields into Ini before showing them, since ShowLabelText may run click handlers,
// which then see the complete set. Returns true only if both the version and the download address
// are present; the other fields may be empty.
bool TForm1::ReadPadFields()
{
    const PadFieldValues fields = ExtractPadFields(Ini.PadText);
    Ini.PadVersion = fields.ProgramVersion;
    Ini.DownloadUrl = fields.DownloadUrl;
    Ini.InfoUrl = fields.InfoUrl;
    Ini.CompanyUrl = fields.CompanyUrl;
    Ini.SupportEmail = fields.SupportEmail;
    Ini.UpdateFileName = fields.UpdateFileName;

    ShowLabelText(Label22, Ini.UpdateFileName);
    ShowLabelText(Label4, Ini.PadVersion);
    // Tested before the unit is added, as " KB" alone would not count as empty and would be shown.
    if (!fields.FileSizeK.empty()) ShowLabelText(Label13, fields.FileSizeK + " KB");
    ShowLabelText(Label10, fields.ChangeInfo);
    // Escaped so that characters in the address cannot act as tags of the link label's markup.
    JvLinkLabel1->SetCaption("<link>" + EscapeMarkup(Ini.InfoUrl) + "</link>");
    if (const auto date = ReleaseDate(fields)) {
        const QString shown = QLocale::system().toString(QDate(date->Year, date->Month, date->Day), QLocale::ShortFormat);
        ShowLabelText(Label7, shown.toStdString());
    }
    return !Ini.PadVersion.empty() && !Ini.DownloadUrl.empty();
}

bool TForm1::DownloadFile(const std::string& address, const std::string& destination, bool withProgress)
{
    return DownloadFile(address, destination, withProgress, AddressTrust::Downloaded, 0);
}

bool TForm1::DownloadFile(const std::string& address, const std::string& destination, bool withProgress,
                          AddressTrust trust, std::uint64_t maxBytes)
{
    if (NamesExistingFile(destination)) {
        std::error_code ignored;
        // With an error code, remove does not throw; the download is tried even if the old file
        // could not be deleted.
        std::filesystem::remove(destination, ignored);
    }
    QCoreApplication::processEvents();
    DownloadRequest request;
    request.Address = address;
    // The name is appended without a separator, so TempFolder has to end with one.
    request.Destination = destination.empty() ? Ini.TempFolder + "quilvern.tmp" : destination;
    request.Trust = trust;
    request.MaxBytes = maxBytes;
    if (withProgress) {
        request.Progress = [this](std::uint64_t progress, std::uint64_t progressMax) {
            return DownloadProgress(progress, progressMax);
        };
    } else {
        // Without progress reports the user cannot cancel, and a server that
        // trickles bytes would hold the window forever.
        request.TotalTimeoutSeconds = DownloadWithoutProgressSeconds;
    }
    if (DownloadToFile(request)) return true;
    // What a failed download left behind must not pass for the file itself
    // (step 3 takes an existing PAD file as downloaded).
    if (NamesExistingFile(request.Destination)) {
        std::error_code ignored;
        std::filesystem::remove(request.Destination, ignored);
    }
    return false;
}

// Halving both values keeps their ratio: 1,500,000,000 of 6,000,000,000 becomes 375,000,000 of
// 1,500,000,000 after two rounds. With an unknown total of 0 the position is cut to 0 and the
// bar's range is empty, which Qt shows as a busy bar.
bool TForm1::DownloadProgress(std::uint64_t progress, std::uint64_t progressMax)
{
    // The bar counts in int; halve both values until the total fits.
    while (progressMax > static_cast<std::uint64_t>(INT_MAX)) {
        progressMax >>= 1;
        progress >>= 1;
    }
    if (progress > progressMax) progress = progressMax;
    ProgressBar1->setMaximum(static_cast<int>(progressMax));
    ProgressBar1->setValue(static_cast<int>(progress));
    QCoreApplication::processEvents();
    // Read after the events were processed, so a Cancel click handled just now already counts.
    return Ini.Cancelled;
}

bool TForm1::VerifyConnection()
{
    // The PAD address comes from the user's settings; the probes are the build's.
    auto download = [this](const std::string& address, const std::string& destination) {
        // Runs without progress reports, so each download made through this has the 120 second
        // limit as well as the size limit.
        return DownloadFile(address, destination, false, AddressTrust::Settings, MaxPadFileBytes);
    };
    return CheckConnection(download, Ini.PadFile, Ini.TempFolder, quilvern::build::ProbeUrl1,
                           quilvern::build::ProbeUrl2);
}

std::string TForm1::BrowseForFolder(const std::string& title, int /*flags: only file-system folders*/)
{
    // Handed over as a function because the position depends on the dialog's size, which is known
    // only once the dialog exists. Without a screen the area counts as 0 by 0.
    auto placeAt = [](int width, int height) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const DialogPosition at = CentredDialogPosition(area.width(), area.height(), width, height);
        return QPoint(at.Left, at.Top);
    };
    return Desktop().ChooseFolder(this, title, placeAt);
}
