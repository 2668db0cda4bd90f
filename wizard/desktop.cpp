#include "desktop.h"

#include "address_policy.h"
#include "display_text.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

QString ToQString(const std::string& bytes)
{
    return QString::fromStdString(DisplayUtf8(bytes));
}

void RealErrorBox(QWidget* owner, const std::string& text)
{
    QMessageBox::critical(owner, QStringLiteral("Quilvern"), ToQString(text), QMessageBox::Ok);
}

void RealOpenAddress(const std::string& address)
{
    const QUrl url = !AddressScheme(address).empty() ? QUrl(ToQString(address)) : QUrl::fromLocalFile(ToQString(address));
    QDesktopServices::openUrl(url);  // the answer is ignored, as nothing is reported
}

std::string RealChooseFolder(QWidget* owner, const std::string& prompt,
                             const std::function<QPoint(int, int)>& placeAt)
{
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    // Qt's own dialog, so that it opens where the wizard places it.
    QFileDialog dialog(owner, ToQString(prompt), start);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, ToQString(prompt));
    QTimer::singleShot(0, &dialog, [&dialog, &placeAt] {
        const QSize size = dialog.frameGeometry().size();
        dialog.move(placeAt(size.width(), size.height()));
    });
    if (dialog.exec() != QDialog::Accepted) return {};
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

DesktopSeams& Desktop()
{
    static DesktopSeams seams = RealDesktop();
    return seams;
}

void ResetDesktopSeams()
{
    Desktop() = RealDesktop();
}
