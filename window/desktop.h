#pragma once
// What the wizard asks of the desktop, reached through replaceable functions
// so that widget tests can script a folder choice, record what would be
// opened and see error boxes without a person at the screen.
#include <QPoint>

#include <functional>
#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace quilvern {

struct DesktopSeams {
    // The standard error box: modal, error icon, titled "Quilvern".
    std::function<void(QWidget* owner, const std::string& text)> ShowErrorBox;
    // Opens an address, a "mailto:" address or a local file with its default handler.
    std::function<void(const std::string& address)> OpenAddress;
    // The folder dialog: prompt, and the position it is to open at (computed
    // from its size, given to the callback); "" when cancelled.
    std::function<std::string(QWidget* owner, const std::string& prompt,
                              const std::function<QPoint(int width, int height)>& placeAt)>
        ChooseFolder;
};

DesktopSeams& Desktop();

// The real error box, not yet shown: critical icon, titled "Quilvern", an OK
// button, the text shown as plain text.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* owner, const std::string& text);

// Qt's own dialog keeps its history and last folder through QSettings; the
// wizard remembers nothing between runs and writes nothing under the home
// folder, so that goes into the run's private folder (ending in "/"), which
// is removed when the run ends.
void KeepDialogSettingsIn(const std::string& runFolder);

// Back to the real desktop.
void ResetDesktopSeams();

}  // namespace quilvern
