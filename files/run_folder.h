#pragma once
// Each run of the wizard works in a folder of its own, "run-XXXXXX" inside
// the private temporary folder, so that two wizards started together (two
// programs' silent checks at login, say) never share a file. The folder goes
// when the run ends. A live run holds a lock on its folder; folders left by
// runs that died are removed by a later run once they are a day old. The
// removal works on open folders, follows no link and never enters a mount:
// whatever someone mounted inside a run folder stays as it is.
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
    // Why it could not be made (errno), 0 when it was.
    int Error() const { return error_; }

    // The open private folder and run folder, and the run folder's name, for
    // the signal handler.
    int ParentFd() const { return parent_; }
    int FolderFd() const { return folder_; }
    const std::string& Name() const { return name_; }

private:
    std::string path_;
    std::string name_;
    int parent_ = -1;  // the private folder
    int folder_ = -1;  // the run folder, locked shared while the run lives
    int error_ = 0;
};

// Removes the run folders in privateFolder that no live run holds and that
// were last changed more than maxAge ago. Only real folders named like ours
// and owned by the user are touched; links are removed, never followed, and
// mounts inside are not entered.
void RemoveStaleRunFolders(const std::string& privateFolder, std::chrono::seconds maxAge);

// How old a left-over run folder must be before a later run removes it.
inline constexpr std::chrono::seconds StaleRunFolderAge = std::chrono::hours(24);

// The run folder of this process, ending in "/": made under the private
// folder of the first parent (see PrivateFolderParents) where one can be made,
// and made anew (the old one removed) on each later call. Removed at the
// normal end of the program, on std::exit, and when a signal ends the
// process. "" when no private folder or run folder can be made; each
// failure then adds a line to *problems when given.
std::string StartRunFolder(std::string* problems = nullptr);

// The current run folder removed, a new one under the next parent after the
// one in use: for a folder that turned out unable to take the run's files
// (full, say). "" when no later parent serves; with no run folder in use,
// the same as StartRunFolder.
std::string StartNextRunFolder(std::string* problems = nullptr);

}  // namespace quilvern
