#pragma once
// Why the wizard's comparison decides as it does, token by token, for
// authors. The verdict itself is always IsNewerVersion's; this only walks
// the same tokeniser and asks the comparison about one token pair at a time.
#include <string>
#include <vector>

namespace quilvern {

struct VersionVerdict {
    bool Newer = false;               // IsNewerVersion(installed, pad)
    std::vector<std::string> Reason;  // one line per token looked at
};

VersionVerdict ExplainVersion(const std::string& installed, const std::string& pad);

}  // namespace quilvern
