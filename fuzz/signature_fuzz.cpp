// The key and signature parsers and the verification over arbitrary bytes.
// Input: key line NUL signature file NUL signed message (missing parts are
// empty). Nothing may crash, and whatever verifies must be a signature that
// libsodium itself accepts, over exactly the parts it covers: a change of
// one bit in the message or the trusted comment must break it.
#include "trust/public_key.h"
#include "trust/signature_check.h"
#include "trust/signature_file.h"
#include "trust/signed_content.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quilvern;

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

std::string_view TakePart(std::string_view& rest)
{
    const auto end = rest.find('\0');
    const auto part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part;
}

bool LibsodiumAccepts(const PublicKey& key, const Signature& signature, std::string_view message)
{
    const std::string signed_ = signature.Algorithm == SignatureAlgorithm::Prehashed
                                    ? [&] {
                                          const Blake2b512 hash = HashBytes(message);
                                          return std::string(hash.begin(), hash.end());
                                      }()
                                    : std::string(message);
    std::string global(signature.FileSignature.begin(), signature.FileSignature.end());
    global += signature.TrustedComment;
    return crypto_sign_verify_detached(signature.FileSignature.data(),
                                       reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size(),
                                       key.Key.data()) == 0 &&
           crypto_sign_verify_detached(signature.GlobalSignature.data(),
                                       reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                       key.Key.data()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view keyText = TakePart(rest);
    const std::string_view signatureText = TakePart(rest);
    const std::string_view message = rest;

    const auto key = ParsePublicKey(keyText);
    const auto keyFile = ParsePublicKeyFile(keyText);
    if (key) Check(!KeyIdText(key->Id).empty() && KeyIdText(key->Id).size() <= 16);
    const SignatureParse parse = ParseSignature(signatureText);
    Check(parse.Parsed.has_value() == parse.Problem.empty());
    for (const auto& parsed : {key, keyFile}) {
        if (!parsed) continue;
        const VerifyResult result = VerifyText(*parsed, signatureText, message);
        if (!result) continue;
        Check(parse.Parsed && parse.Parsed->Id == parsed->Id);
        Check(result.TrustedComment == parse.Parsed->TrustedComment);
        Check(LibsodiumAccepts(*parsed, *parse.Parsed, message));
        if (!message.empty()) {
            std::string changed(message);
            changed[changed.size() / 2] ^= 0x01;
            Check(!VerifyText(*parsed, signatureText, changed));
        }
        // The third line's text after its prefix (the first line's prefix
        // "untrusted comment: " holds the same words).
        const auto line = signatureText.find("\ntrusted comment: ");
        const auto start = line == std::string_view::npos ? line : line + 18;
        if (start != std::string_view::npos && start < signatureText.size() && signatureText[start] != '\r' &&
            signatureText[start] != '\n') {
            std::string changed(signatureText);
            changed[start] ^= 0x01;
            Check(!VerifyText(*parsed, changed, message));
        }
    }
    return 0;
}
