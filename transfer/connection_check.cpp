#include "transfer/connection_check.h"

namespace quilvern {

bool CheckConnection(const PlainDownload& download, const std::string& padAddress, const std::string& tempFolder,
                     const std::string& probe1, const std::string& probe2)
{
    // Short-circuit order matters: a reachable PAD file means no probe
    // server is contacted at all.
    return download(padAddress, tempFolder + "quilvern.xml") || download(probe1, "") || download(probe2, "");
}

}  // namespace quilvern
