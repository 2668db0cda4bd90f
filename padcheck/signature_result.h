#pragma once
// What the check of the author's signatures found, which the report holds
// (apart from the check itself, which reads the report's PAD text).
#include "trust/verify_result.h"

#include <optional>
#include <string>

namespace quilvern {

struct SignatureCheck {
    std::string Signature;  // where the signature was looked for
    VerifyResult Result;
};

struct SignatureReport {
    std::string KeyId;  // of the key the check was given
    SignatureCheck Pad;
    std::optional<SignatureCheck> Update;  // with --probe, when the PAD file names a download
};

}  // namespace quilvern
