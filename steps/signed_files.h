#pragma once
// The author's signature of a downloaded file, fetched from beside the
// file's address and checked with the key of the settings.
#include "transfer/connection_check.h"
#include "trust/signature_check.h"
#include "trust/verify_result.h"

#include <string>
#include <string_view>

namespace quilvern {

// Fetches the signature of address (".minisig" appended to its path) with
// download, into "quilvern.minisig" beside file, and checks file against it
// with keyLine (the PublicKey setting); the signature file is removed again.
// fileName: when not empty, the trusted comment must name it. A key line
// that is no minisign key fails as Malformed, fetching nothing. Says the
// outcome on the diagnostic line.
VerifyResult CheckSignatureOf(const PlainDownload& download, const std::string& keyLine, const std::string& address,
                              const std::string& file, std::string_view fileName, LegacySignatures legacy);

// The PublicKey setting for step 0's diagnostic line: "none", "key id
// 11A7BAEB960585F6", or that it is no minisign public key.
std::string PublicKeyDiagnosis(const std::string& keyLine);

}  // namespace quilvern
