#pragma once
#include <functional>
#include <string>

namespace quilvern {

// download(address, destination): the wizard's DownloadFromPadAddress without progress.
using PlainDownload = std::function<bool(const std::string& address, const std::string& destination)>;

// The PAD address into tempFolder + "quilvern.xml"; only when that fails the
// first probe, only when that fails too the second (probes into the default
// destination, ""). True when any of them succeeded.
bool CheckConnection(const PlainDownload& download, const std::string& padAddress, const std::string& tempFolder,
                     const std::string& probe1, const std::string& probe2);

}  // namespace quilvern
