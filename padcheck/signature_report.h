#pragma once
// The author's signatures, checked the way the wizard checks them: the PAD
// file's beside its source, and with --probe the update's, after the update
// was downloaded whole.
#include "padcheck/signature_result.h"
#include "trust/public_key.h"

#include <optional>
#include <string>

namespace quilvern {

struct PadReport;

// The key of --key: a key line, or the path of a .pub file (or of a file
// holding only the key line); nullopt when it is neither.
std::optional<PublicKey> ReadKeyOption(const std::string& keyOrFile);

// Checks the signature of the report's PAD text, which came from its source
// (a file: the signature is source + ".minisig"; an address: fetched from
// beside it like the wizard's), and with probe the update's. A failure makes the status 1
// where it was not 2, with what the wizard would say.
void CheckSignatures(PadReport& report, const PublicKey& key, bool probe, long totalSeconds);

// Without a key: a warning when a signature lies beside the source, which
// the wizard of an author who ships a key would check.
void WarnAboutUncheckedSignature(PadReport& report, long totalSeconds);

}  // namespace quilvern
