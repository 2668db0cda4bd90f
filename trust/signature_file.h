#pragma once
// A minisign signature file ("<file>.minisig"): an untrusted comment, the
// signature line (algorithm, key id, Ed25519 signature), the trusted
// comment, and the global signature over the signature and the trusted
// comment.
#include "trust/public_key.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

// A signature file is four short lines; the cap keeps an endless answer off
// the disk and out of memory.
inline constexpr std::size_t MaxSignatureFileBytes = std::size_t{64} * 1024;

enum class SignatureAlgorithm {
    Legacy,     // "Ed": the file's bytes are signed
    Prehashed,  // "ED": the file's BLAKE2b-512 is signed (minisign's default)
};

using Ed25519Signature = std::array<unsigned char, 64>;

struct Signature {
    SignatureAlgorithm Algorithm = SignatureAlgorithm::Prehashed;
    KeyId Id{};
    Ed25519Signature FileSignature{};
    std::string UntrustedComment;  // after its prefix
    std::string TrustedComment;    // after its prefix
    Ed25519Signature GlobalSignature{};
};

struct SignatureParse {
    std::optional<Signature> Parsed;
    std::string Problem;  // what is wrong when nothing was parsed
};

// Lines may end in LF or CR LF, and the last one may lack its end; lines
// after the fourth are ignored, as minisign does.
SignatureParse ParseSignature(std::string_view text);

}  // namespace quilvern
