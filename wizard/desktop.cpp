#include "desktop.h"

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
    MakeErrorBox(owner, text)->exec();
}

bool HasScheme(const std::string& address)
{
    // A scheme is letters, digits, "+", "-", "." before the first ":", and
    // longer than one letter so that "C:\..." stays a path.
    const auto colon = address.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

void RealOpenAddress(const std::string& address)
{
    const QUrl url = HasScheme(address) ? QUrl(ToQString(address)) : QUrl::fromLocalFile(ToQString(address));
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

DesktopSeams& Desktop()
{
    static DesktopSeams seams = RealDesktop();
    return seams;
}

void ResetDesktopSeams()
{
    Desktop() = RealDesktop();
}
