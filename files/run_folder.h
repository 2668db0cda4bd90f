#pragma once
// Each run of the wizard works in a folder of its own, "run-XXXXXX" inside
// the private temporary folder, so that two wizards started together (two
// programs' silent checks at login, say) never share a file. The folder goes
// when the run ends. A live run holds a lock on its folder; folders left by
// runs that died are removed by a later run once they are a day old.
#include <chrono>
#include <string>

namespace quilvern {

// Owns one run folder: made when constructed, removed with everything in it
// when destroyed.
class RunFolder {
public:
    // Makes the folder inside privateFolder (ending in "/"), after removing
    // stale run folders there. Path() is "" when it cannot be made.
    explicit RunFolder(const std::string& privateFolder);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The folder, ending in "/"; "" when none could be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int lock_ = -1;  // the open folder, locked shared while the run lives
};

// Removes the run folders in privateFolder that no live run holds and that
// were last changed more than maxAge ago. Only real folders named like ours
// and owned by the user are touched; links are removed, never followed.
void RemoveStaleRunFolders(const std::string& privateFolder, std::chrono::seconds maxAge);

// How old a left-over run folder must be before a later run removes it.
inline constexpr std::chrono::seconds StaleRunFolderAge = std::chrono::hours(24);

// The run folder of this process, ending in "/": made on the first call
// inside GetTempFolder(), and made anew (the old one removed) on each later
// call. Removed at the normal end of the program, on std::exit, and when
// SIGTERM, SIGINT or SIGHUP ends the process. "" when no private folder or
// run folder can be made.
std::string StartRunFolder();

}  // namespace quilvern
