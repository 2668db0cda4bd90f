#include "window/desktop.h"

#include "files/download_folder.h"
#include "files/process_environment.h"
#include "text/display_text.h"
#include "text/terminal_text.h"
#include "text/translation.h"
#include "transfer/address_policy.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace quilvern {

namespace {

QString ToQString(const std::string& bytes)
{
    return QString::fromStdString(DisplayUtf8(bytes));
}

void RealErrorBox(QWidget* owner, const std::string& text)
{
    MakeErrorBox(owner, text)->exec();
}

void RealOpenAddress(const std::string& address)
{
    const QUrl url =
        !AddressScheme(address).empty() ? QUrl(ToQString(address)) : QUrl::fromLocalFile(ToQString(address));
    // The browser gets the environment the wizard was started with, not
    // the toolkit's runtime folder and bus setting.
    const StartingProgramEnvironment asStarted;
    QDesktopServices::openUrl(url);  // the answer is ignored, as nothing is reported
}

// In Qt's own dialog the prompt stands above the view, in one line at the
// dialog's width; "Look in:" stays as it is.
void ShowPromptAboveTheView(QFileDialog& dialog, const QString& prompt, int width)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;  // the desktop's own dialog
    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setText(label->fontMetrics().elidedText(prompt, Qt::ElideMiddle, width));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    struct Placed {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    std::vector<Placed> items;
    while (grid->count() > 0) {
        Placed placed{};
        grid->getItemPosition(0, &placed.row, &placed.column, &placed.rows, &placed.columns);
        placed.item = grid->takeAt(0);
        items.push_back(placed);
    }
    int columns = 1;
    for (const Placed& placed : items) columns = std::max(columns, placed.column + placed.columns);
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Placed& placed : items)
        grid->addItem(placed.item, placed.row + 1, placed.column, placed.rows, placed.columns);
}

// In Qt's own dialog every column is as wide as its heading ("Date
// Modified" was cut to "Date Mod"); returns the width the columns need.
int WidenColumnsToTheirHeadings(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return 0;  // the desktop's own dialog
    QHeaderView* header = view->header();
    int total = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section)) continue;
        header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
        total += header->sectionSize(section);
    }
    return total;
}

std::string RealChooseFolder(QWidget* owner, const std::string& prompt, const std::function<QPoint(int, int)>& placeAt)
{
    // Not wider than a dialog should be, whatever the file's name; wider
    // where its columns need it, within the screen.
    int dialogWidth = 560;
    constexpr int dialogHeight = 400;
    // Where downloads belong on this desktop.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QString start = QFile::decodeName(QByteArray::fromStdString(
        DownloadStartFolder(QFile::encodeName(QDir::homePath()).toStdString(), configHome.toStdString())));
    const QString shownPrompt = ToQString(prompt);
    // The desktop's own chooser where the platform offers one, else Qt's.
    QFileDialog dialog(owner, shownPrompt, start);
    dialog.setOptions(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Translators: the folder chooser's button that takes the folder shown
    // to save the update in. No mnemonic: the desktop's own chooser shows
    // the text as it is (Enter presses the button).
    dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(Translate("Save here")));
    if (const int columns = WidenColumnsToTheirHeadings(dialog); columns > 0) {
        // The side bar and the frames take about a third besides.
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() - 40 : dialogWidth;
        dialogWidth = std::clamp(columns + columns / 2, dialogWidth, std::max(dialogWidth, room));
    }
    ShowPromptAboveTheView(dialog, shownPrompt, dialogWidth - 24);
    dialog.resize(dialogWidth, dialogHeight);
    QTimer::singleShot(0, &dialog, [&dialog, &placeAt] {
        const QSize size = dialog.frameGeometry().size();
        dialog.move(placeAt(size.width(), size.height()));
    });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Back to the wizard, also where no window manager hands the focus back.
    if (owner) {
        owner->window()->activateWindow();
    }
    if (!accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return {};
    const QString& folder = chosen.first();
    if (!QFileInfo(folder).isDir()) return {};
    return QFile::encodeName(folder).toStdString();
}

DesktopSeams RealDesktop()
{
    return DesktopSeams{RealErrorBox, RealOpenAddress, RealChooseFolder};
}

}  // namespace

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* owner, const std::string& text)
{
    // Built by hand rather than with QMessageBox::critical, which guesses the
    // format: a PAD value quoted in the message must not become markup (a
    // link, a heading, an image read from any file).
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Quilvern"), QString(),
                                             QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);  // copyable, but nothing to follow
    // A control character in a quoted value (a NUL, an escape) is shown as
    // the diagnostics write it, never obeyed or taken for the text's end.
    box->setText(QString::fromStdString(EscapeReportForTerminal(DisplayUtf8(text))));
    return box;
}

void KeepDialogSettingsIn(const std::string& runFolder)
{
    if (runFolder.empty()) return;
    const QString folder = QFile::decodeName(QByteArray::fromStdString(runFolder)) + QStringLiteral("qt-settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

DesktopSeams& Desktop()
{
    static DesktopSeams seams = RealDesktop();
    return seams;
}

void ResetDesktopSeams()
{
    Desktop() = RealDesktop();
}

}  // namespace quilvern
