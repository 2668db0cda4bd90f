// Quilvern: checks a program's published PAD file for a newer version and
// guides the user through downloading and saving the update.
#include "Unit1.h"
#include "own_executable.h"
#include "run_record.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilvern"));

    StartInfo start;
    start.OwnExecutable = OwnExecutablePath();
    if (start.OwnExecutable.empty()) start.OwnExecutable = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    for (int i = 1; i < argc; ++i) start.Parameters.emplace_back(argv[i]);

    // The first steps, and in silent mode the whole check, run while the
    // window is created.
    TForm1 form(std::move(start));
    form.show();
    application.exec();
    return ExitCode;
}
