#pragma once
// The step driver: runs wizard steps one after another until a step waits
// for the user, then ends the process on an exit code that ends the run,
// closes the window after the finish click, or marks the finish page as
// reached.
#include "steps/run_record.h"

namespace quilvern {

class WizardSteps {
public:
    virtual ~WizardSteps() = default;
    // Performs the step; true tells the driver to go on at once with the
    // step now in the record's NextStep, false to wait for the user.
    virtual bool RunStep(Step step) = 0;
    virtual void CloseWindow() = 0;
};

void AdvanceWizard(WizardSteps& steps, RunRecord& record);

}  // namespace quilvern
