#pragma once
// A folder for the files one check downloads (an update and its signature),
// made by the wizard's own rules: a run folder inside the user's private
// folder, whose parents nobody else can swap, removed on descriptors with
// everything in it.
#include "files/run_folder.h"

#include <string>

namespace quilvern {

class PrivateFolder {
public:
    PrivateFolder();

    bool Made() const { return !run_.Path().empty(); }
    // A file of that name in the folder.
    std::string File(const std::string& name) const { return run_.Path() + name; }

private:
    RunFolder run_;
};

}  // namespace quilvern
