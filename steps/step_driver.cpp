#include "steps/step_driver.h"

#include "steps/process_end.h"
#include "steps/temp_folder_check.h"

namespace quilvern {

void AdvanceWizard(WizardSteps& steps, RunRecord& record)
{
    while (record.NextStep < Step::Finished && !ProcessEndRequested()) {
        // From the connection check on, steps write into the temporary folder.
        if (record.NextStep >= Step::VerifyConnection && !EnsureTempFolder(record)) break;
        if (!steps.RunStep(record.NextStep)) break;
    }
    if (ProcessEndRequested()) return;
    if (EndsRun(record.ExitCode)) {
        EndProcessNow(record.ExitCode);
        return;
    }
    // This order leaves the window open on the finish page when Finished is
    // reached; the next Next click finds Closing and closes it.
    if (record.NextStep > Step::Finished) steps.CloseWindow();
    if (record.NextStep == Step::Finished) record.NextStep = Step::Closing;
}

}  // namespace quilvern
