/*
 * Gives GoogleTest a printer for Step, so that a failed comparison shows the enumerator's name, or
 * its number when no case matches.
 */
#pragma once
// Steps by name in test failure messages.
#include "steps/run_record.h"

#include <ostream>

namespace quilvern {

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace that
// declares Step.
inline void PrintTo(Step step, std::ostream* out)
{
    // Without a default label, compilers can warn about an enumerator that has no case.
    switch (step) {
    case Step::SettingsIntake: *out << "SettingsIntake"; return;
    case Step::Welcome: *out << "Welcome"; return;
    case Step::VerifyConnection: *out << "VerifyConnection"; return;
    case Step::RetrievePad: *out << "RetrievePad"; return;
    case Step::CompareVersions: *out << "CompareVersions"; return;
    case Step::DownloadUpdate: *out << "DownloadUpdate"; return;
    case Step::Instructions: *out << "Instructions"; return;
    case Step::UpToDate: *out << "UpToDate"; return;
    case Step::FinishPage: *out << "FinishPage"; return;
    case Step::FinishPageShown: *out << "FinishPageShown"; return;
    case Step::Closing: *out << "Closing"; return;
    }
    *out << "Step " << static_cast<int>(step);
}

}  // namespace quilvern
