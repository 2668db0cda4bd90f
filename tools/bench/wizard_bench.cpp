// Drives the wizard's own code paths for the benchmark, offscreen:
//
//   bench_wizard download PAD_URL FILE_URL OUTPUT
//       builds the window as an interactive run does (welcome page shown),
//       then downloads FILE_URL to OUTPUT through WizardWindow::DownloadFromPadAddress with
//       progress reports, as the download step does; exit code 0 on success
//   bench_wizard fill PAD_FILE
//       reads PAD_FILE into the run record and times ReadPadFields (the
//       field extraction and the filling of the information rows) and the
//       first paint after it; prints milliseconds
#include "files/read_file_text.h"
#include "steps/run_record.h"
#include "window/wizard_window.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace quilvern;

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "download" && argc == 5) || (mode == "fill" && argc == 3))) {
        std::fprintf(stderr, "usage: bench_wizard download PAD_URL FILE_URL OUTPUT | fill PAD_FILE\n");
        return 2;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    StartInfo start;
    start.OwnExecutable = argv[0];
    start.Parameters = {"-a:Bench", "-v:1.0",
                        std::string("-p:") + (mode == "download" ? argv[2] : "http://127.0.0.1:9/")};
    WizardWindow form(std::move(start));
    form.show();
    QCoreApplication::processEvents();

    if (mode == "download") {
        // DownloadFromPadAddress deletes an existing destination first, whatever it
        // is: never hand it a device or anything but a plain file.
        struct stat info {};
        if (lstat(argv[4], &info) == 0 && !S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "bench_wizard: %s exists and is not a plain file\n", argv[4]);
            return 2;
        }
        return form.Core().DownloadFromPadAddress(argv[3], argv[4], true) ? 0 : 1;
    }

    form.Core().Record().PadText = ReadFileText(argv[2]);
    QElapsedTimer timer;
    timer.start();
    const bool complete = form.Core().ReadPadFields();
    const double fillMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    form.repaint();
    const double paintMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("ReadPadFields %.1f ms, with first paint %.1f ms%s\n", fillMs, paintMs,
                complete ? "" : " (fields missing)");
    return 0;
}
