/*
 * Holds the run's global state and resets it all together.
 */
#include "steps/run_record.h"

TIniRec Ini;
int WizardStep = 0;
int ExitCode = 0;

void ResetRunRecord()
{
    Ini = TIniRec{};
    WizardStep = 0;
    ExitCode = 0;
}
