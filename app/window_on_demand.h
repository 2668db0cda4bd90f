#pragma once
// Makes the window when the steps first ask for it. Where it cannot be
// shown (no display, or the window module will not load), a silent check
// tells the script on stderr instead; an interactive run ends with
// NoDisplay.
#include "steps/recording_page.h"
#include "steps/run_record.h"
#include "steps/wizard_core.h"
#include "window/window_module.h"

#include <memory>
#include <string>

namespace quilvern {

class WindowOnDemand {
public:
    // argc and argv are Qt's, and must live as long as the window.
    WindowOnDemand(int& argc, char** argv, WizardCore& core, RecordingPage& recorder);

    // Opens the window, once; nothing when it cannot be shown.
    void Open();
    // What the error box would have said, when there is no window for it.
    void ErrorBoxDue(const std::string& text);

    WindowSession* Session() const { return session_.get(); }

    // The steps left a window due that cannot be shown: what a script is
    // told; returns the process status.
    int EndWithoutWindow();

private:
    void CannotShow(const std::string& why, bool say);

    int& argc_;
    char** argv_;
    WizardCore& core_;
    RecordingPage& recorder_;
    RunRecord& record_;
    std::unique_ptr<WindowSession> session_;
    bool cannotShow_ = false;
    bool moduleMissing_ = false;
};

// One line on stderr for a script: values from the PAD file are escaped.
void ReportToScript(const std::string& line);

}  // namespace quilvern
