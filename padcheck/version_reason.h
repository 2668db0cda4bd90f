#pragma once
// Why the wizard's comparison decides as it does, token by token, for
// authors: the comparison's own walk, written out.
#include <string>
#include <vector>

namespace quilvern {

struct VersionVerdict {
    bool Newer = false;               // IsNewerVersion(installed, pad)
    std::vector<std::string> Reason;  // one line per token looked at
};

VersionVerdict ExplainVersion(const std::string& installed, const std::string& pad);

}  // namespace quilvern
