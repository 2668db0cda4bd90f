#include "steps/step_driver.h"

#include "steps/process_end.h"
#include "steps/run_record.h"
#include "steps/temp_folder_check.h"

void AdvanceWizard(WizardSteps& steps)
{
    while (WizardStep < 10 && !ProcessEndRequested()) {
        // From the connection check on, steps write into the temporary folder.
        if (WizardStep >= 2 && !EnsureTempFolder()) break;
        if (!steps.RunStep(WizardStep)) break;
    }
    if (ProcessEndRequested()) return;
    if (ExitCode < 0) {
        EndProcessNow();
        return;
    }
    // This order leaves the window open on the finish page when 10 is
    // reached; the next Next click finds 11 and closes it.
    if (WizardStep > 10) steps.CloseWindow();
    if (WizardStep == 10) WizardStep = 11;
}
