#include "window/desktop.h"

#include "files/process_environment.h"
#include "text/display_text.h"
#include "transfer/address_policy.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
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

std::string RealChooseFolder(QWidget* owner, const std::string& prompt, const std::function<QPoint(int, int)>& placeAt)
{
    // Not wider than a dialog should be, whatever the file's name.
    constexpr int dialogWidth = 560;
    constexpr int dialogHeight = 400;
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    const QString shownPrompt = ToQString(prompt);
    // The desktop's own chooser where the platform offers one, else Qt's.
    QFileDialog dialog(owner, shownPrompt, start);
    dialog.setOptions(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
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
    box->setText(ToQString(text));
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
