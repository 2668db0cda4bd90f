/*
 * Parses the text of a minisign signature file into its algorithm, key id, comments and two
 * signatures. It checks the form only: whether the signatures hold is for the caller to find out.
 * Parsing stops at the first thing wrong and returns a text for it in place of a signature.
 */
#include "trust/signature_file.h"

#include "trust/minisign_text.h"

#include <algorithm>
#include <vector>

namespace quilvern {

namespace {

// The algorithm, the key id, the signature.
constexpr std::size_t SignatureLineBytes = 2 + 8 + 64;

SignatureParse Problem(std::string problem)
{
    return SignatureParse{std::nullopt, std::move(problem)};
}

}  // namespace

SignatureParse ParseSignature(std::string_view text)
{
    if (text.empty()) return Problem("the signature file is empty");
    const std::vector<std::string_view> lines = SplitLines(text);
    // The first line exists, since a text that is not empty splits into at least one.
    if (!lines[0].starts_with(UntrustedCommentPrefix))
        return Problem("the first line is not an \"untrusted comment: \" line");
    // The trusted comment line must end: minisign needs a global signature after it.
    if (lines.size() < 4) return Problem("the signature file has fewer than four lines");
    if (!lines[2].starts_with(TrustedCommentPrefix))
        return Problem("the third line is not a \"trusted comment: \" line");

    std::array<unsigned char, SignatureLineBytes> bytes{};
    if (!DecodeBase64Exactly(lines[1], bytes.data(), bytes.size()))
        return Problem("the signature line is not the base64 of 74 bytes");
    Signature signature;
    // The case of the second letter alone tells the two algorithms apart.
    if (bytes[0] == 'E' && bytes[1] == 'd')
        signature.Algorithm = SignatureAlgorithm::Legacy;
    else if (bytes[0] == 'E' && bytes[1] == 'D')
        signature.Algorithm = SignatureAlgorithm::Prehashed;
    else
        return Problem("unknown signature algorithm");
    // Of the 74 bytes, 0 and 1 are the algorithm, 2 to 9 the key id and 10 to 73 the signature.
    std::copy_n(bytes.begin() + 2, signature.Id.size(), signature.Id.begin());
    std::copy_n(bytes.begin() + 2 + signature.Id.size(), signature.FileSignature.size(),
                signature.FileSignature.begin());
    if (!DecodeBase64Exactly(lines[3], signature.GlobalSignature.data(), signature.GlobalSignature.size()))
        return Problem("the global signature line is not the base64 of 64 bytes");
    // The comments are copied into strings, so the result does not depend on the caller's text
    // staying alive.
    signature.UntrustedComment = lines[0].substr(UntrustedCommentPrefix.size());
    signature.TrustedComment = lines[2].substr(TrustedCommentPrefix.size());
    return SignatureParse{std::move(signature), {}};
}

}  // namespace quilvern
