#include "window/qt_messages.h"

#include "steps/diagnostics.h"
#include "text/terminal_text.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace quilvern {

namespace {

void FilterQtMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    // Qt reports a runtime folder it cannot make as critical; the wizard
    // gives it none on purpose when it has no private folder.
    const bool aboutTheEnvironment = message.startsWith(QStringLiteral("QStandardPaths: "));
    const bool serious = type == QtFatalMsg || (type == QtCriticalMsg && !aboutTheEnvironment);
    if (!serious && !DiagnosticsEnabled()) return;
    if (serious) {
        const std::string shown = "quilvern: " + EscapeForTerminal(message.toStdString()) + "\n";
        std::fwrite(shown.data(), 1, shown.size(), stderr);
        std::fflush(stderr);
        return;
    }
    Diagnose("Qt: " + message.toStdString());
}

}  // namespace

void InstallQtMessageFilter()
{
    qInstallMessageHandler(FilterQtMessage);
}

}  // namespace quilvern
