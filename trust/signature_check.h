#pragma once
// Whether a minisign signature vouches for a file: made with the author's
// key (the key ids match), over exactly these bytes, with an unchanged
// trusted comment that, when a file name is asked for, names that file.
#include "trust/public_key.h"
#include "trust/verify_result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

// The legacy "Ed" algorithm signs the bytes themselves, and the global
// signature does not cover the algorithm: a prehashed signature relabelled
// "Ed" verifies for the 64-byte digest of the signed file. So it is taken
// only where the author's settings allow it, and never with a trusted
// comment that says the file was hashed.
enum class LegacySignatures { Refused, Allowed };

// fileName: when not empty, the trusted comment must hold "file:" + fileName
// as one of its tab-separated parts, as minisign writes it.
VerifyResult VerifyFile(const PublicKey& key, std::string_view signatureText, const std::string& path,
                        std::string_view fileName = {}, LegacySignatures legacy = LegacySignatures::Refused);
VerifyResult VerifyText(const PublicKey& key, std::string_view signatureText, std::string_view text,
                        std::string_view fileName = {}, LegacySignatures legacy = LegacySignatures::Refused);

// Whether the trusted comment names the file: one of its tab-separated
// parts is exactly "file:" + fileName.
bool NamesFile(std::string_view trustedComment, std::string_view fileName);

// The value of the trusted comment's first tab-separated part that starts
// with name + ":" ("timestamp", "file", "version"); nullopt when none does.
std::optional<std::string_view> CommentPart(std::string_view trustedComment, std::string_view name);

struct SignatureFileRead {
    std::optional<std::string> Text;
    VerifyResult Failure;  // when there is no text: NoSignature, or Malformed for a file no signature can be
};

// The signature file at path: missing gives NoSignature; a folder, a
// device or more than MaxSignatureFileBytes give Malformed.
SignatureFileRead ReadSignatureFile(const std::string& path);

}  // namespace quilvern
