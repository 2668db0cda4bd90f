#pragma once
// A private folder (mode 0700) under $TMPDIR or /tmp for the files one
// check downloads, removed with them.
#include <string>

namespace quilvern {

class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    // A file of that name in the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace quilvern
