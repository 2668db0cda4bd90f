#include "steps/run_folder_check.h"

#include "files/run_folder.h"
#include "files/temp_folder.h"
#include "steps/diagnostics.h"
#include "steps/process_end.h"
#include "text/quoted_text.h"
#include "text/translation.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace quilvern {

namespace {

std::string NoRunFolderText()
{
    std::string places;
    for (const auto& parent : PrivateFolderParents()) places += (places.empty() ? "" : ", ") + parent;
    // Translators: %1 lists the folders tried; the error box or the line
    // on standard error adds the full stop.
    return FillIn(Translate("No private temporary folder could be made (tried: %1). Set TMPDIR to a folder of your "
                            "own that has free space"),
                  {places});
}

// The run goes on in `folder`, or, when it is "", stops the way it does
// without a temporary folder.
bool UseOrStop(RunRecord& record, const std::string& folder, const std::string& problems)
{
    if (!problems.empty()) Diagnose(problems);
    record.RunFolder = folder;
    if (!record.RunFolder.empty()) return true;
    if (!record.Silent) throw std::runtime_error(NoRunFolderText());
    std::fprintf(stderr, "quilvern: %s.\n", NoRunFolderText().c_str());
    record.ExitCode = ExitCode::NoTempFolder;
    EndProcessNow(record.ExitCode);
    return false;
}

}  // namespace

bool EnsureRunFolder(RunRecord& record)
{
    if (!record.RunFolder.empty()) return true;
    std::string problems;
    const std::string folder = StartRunFolder(&problems);
    return UseOrStop(record, folder, problems);
}

bool MoveToNextRunFolder(RunRecord& record)
{
    const std::string full = record.RunFolder;
    std::string problems;
    const std::string folder = StartNextRunFolder(&problems);
    if (!folder.empty())
        Diagnose(QuotedValue(full) + " cannot take the run's files: the run goes on in " + QuotedValue(folder));
    return UseOrStop(record, folder, problems);
}

}  // namespace quilvern
