#include "steps/step_driver.h"

#include "steps/process_end.h"
#include "steps/run_folder_check.h"

namespace quilvern {

void AdvanceWizard(WizardSteps& steps, RunRecord& record)
{
    while (record.NextStep < Step::FinishPageShown && !ProcessEndRequested()) {
        // From the connection check on, steps write into the temporary folder.
        if (record.NextStep >= Step::VerifyConnection && !EnsureRunFolder(record)) break;
        if (!steps.RunStep(record.NextStep)) break;
    }
    if (ProcessEndRequested()) return;
    if (EndsRun(record.ExitCode)) {
        EndProcessNow(record.ExitCode);
        return;
    }
    // This order leaves the window open on the finish page when FinishPageShown is
    // reached; the next Next click finds Closing and closes it.
    if (record.NextStep > Step::FinishPageShown) steps.CloseWindow();
    if (record.NextStep == Step::FinishPageShown) record.NextStep = Step::Closing;
}

}  // namespace quilvern
