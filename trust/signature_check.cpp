/*
 * Verifies a file or a text against one minisign public key. VerifyFile and VerifyText differ only
 * in how they test the content, and each hands Verify a callback for that. Verify parses the
 * signature, compares key ids and applies the legacy rules before it runs the callback, so a
 * malformed or foreign signature costs no read of the content. The file name is compared last,
 * because the trusted comment proves nothing until the global signature holds. ReadSignatureFile
 * loads signature text from disk and reports failures as a VerifyResult too.
 */
#include "trust/signature_check.h"

#include "files/regular_file.h"
#include "trust/signature_file.h"
#include "trust/signed_content.h"
#include "trust/sodium_ready.h"

#include <sodium.h>

#include <functional>

namespace quilvern {

namespace {

using Reason = VerifyResult::Reason;

bool SignsBytes(const PublicKey& key, const Ed25519Signature& signature, const unsigned char* bytes, std::size_t size)
{
    // libsodium reads no byte of an empty message, but wants an address.
    static const unsigned char nothing = 0;
    return crypto_sign_verify_detached(signature.data(), size ? bytes : &nothing, size, key.Key.data()) == 0;
}

// Whether the signature's own part holds for the signed content; on a read
// failure problem says why.
using ContentCheck = std::function<bool(const Signature& signature, std::string& problem)>;

VerifyResult Verify(const PublicKey& key, std::string_view signatureText, std::string_view fileName,
                    LegacySignatures legacy, const ContentCheck& contentSigned)
{
    // Has to come before any other libsodium use; a failure here counts as a signature that does
    // not hold.
    if (!SodiumReady()) return VerifyResult::Failure(Reason::BadSignature, "libsodium cannot be initialised");
    const SignatureParse parse = ParseSignature(signatureText);
    if (!parse.Parsed) return VerifyResult::Failure(Reason::Malformed, parse.Problem);
    const Signature& signature = *parse.Parsed;

    VerifyResult result;
    // Both are filled in before they are proven, so that failures can show them. The comment is
    // vouched for only once the global signature has held, that is under Verified and WrongFile.
    result.KeyId = KeyIdText(signature.Id);
    result.TrustedComment = signature.TrustedComment;
    // The id is only a label: a match proves nothing, but a mismatch gives a clearer reason than a
    // failed signature would.
    if (signature.Id != key.Id) {
        result.Why = Reason::WrongKey;
        result.Detail = "key id " + result.KeyId + ", the key's is " + KeyIdText(key.Id);
        return result;
    }
    // Both algorithms end in the same Ed25519 check, one over the file's bytes and one over their
    // 64-byte hash. A relabelled signature would therefore hold for a file consisting of just that
    // hash, so it is refused even where legacy signatures are allowed.
    if (signature.Algorithm == SignatureAlgorithm::Legacy) {
        // minisign ends the trusted comment of a prehashed signature with
        // "hashed"; under "Ed" it can only be a relabelled one.
        if (signature.TrustedComment.ends_with("hashed")) {
            result.Why = Reason::BadSignature;
            result.Detail = "a legacy (Ed) signature whose trusted comment ends in \"hashed\": a prehashed "
                            "signature relabelled";
            return result;
        }
        if (legacy == LegacySignatures::Refused) {
            result.Why = Reason::LegacyRefused;
            result.Detail = "a legacy (Ed) signature, taken only with LegacySignatures=1 in the settings file beside "
                            "the wizard; sign with minisign's default (prehashed) algorithm";
            return result;
        }
    }
    std::string problem;
    // False with an empty problem means the content was read but does not match.
    if (!contentSigned(signature, problem)) {
        result.Why = Reason::BadSignature;
        result.Detail = problem.empty() ? "the file is not the one signed" : problem;
        return result;
    }
    // The global signature covers the signature and the trusted comment.
    std::string global(signature.FileSignature.begin(), signature.FileSignature.end());
    // The comment follows the raw signature bytes directly, without its line prefix or a
    // separator. Covering both ties the comment to this one file signature, so it cannot be moved
    // to another.
    global += signature.TrustedComment;
    if (!SignsBytes(key, signature.GlobalSignature, reinterpret_cast<const unsigned char*>(global.data()),
                    global.size())) {
        result.Why = Reason::BadTrustedComment;
        result.Detail = "the global signature does not hold for the trusted comment";
        return result;
    }
    // An empty fileName skips the test, and the content is then accepted under whatever name it
    // was signed.
    if (!fileName.empty() && !NamesFile(signature.TrustedComment, fileName)) {
        result.Why = Reason::WrongFile;
        result.Detail = "the trusted comment does not name file:" + std::string(fileName);
        return result;
    }
    result.Why = Reason::Verified;
    return result;
}

bool SignsHash(const PublicKey& key, const Signature& signature, const Blake2b512& hash)
{
    return SignsBytes(key, signature.FileSignature, hash.data(), hash.size());
}

}  // namespace

VerifyResult VerifyFile(const PublicKey& key, std::string_view signatureText, const std::string& path,
                        std::string_view fileName, LegacySignatures legacy)
{
    // Capturing by reference is enough, as Verify runs the callback before it returns.
    return Verify(key, signatureText, fileName, legacy, [&](const Signature& signature, std::string& problem) {
        if (signature.Algorithm == SignatureAlgorithm::Prehashed) {
            const FileHash hash = HashFile(path);
            problem = hash.Problem;
            return hash.Hash && SignsHash(key, signature, *hash.Hash);
        }
        // A legacy signature covers the raw bytes, which libsodium wants as one contiguous
        // message, hence the mapping. The view points into it, so file must live until the check
        // is done.
        const MappedFile file(path);
        problem = file.Problem();
        const std::string_view bytes = file.Bytes();
        return file.Mapped() && SignsBytes(key, signature.FileSignature,
                                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    });
}

// The text is already in memory, so no read can fail and problem stays empty.
VerifyResult VerifyText(const PublicKey& key, std::string_view signatureText, std::string_view text,
                        std::string_view fileName, LegacySignatures legacy)
{
    return Verify(key, signatureText, fileName, legacy, [&](const Signature& signature, std::string&) {
        if (signature.Algorithm == SignatureAlgorithm::Prehashed) return SignsHash(key, signature, HashBytes(text));
        return SignsBytes(key, signature.FileSignature, reinterpret_cast<const unsigned char*>(text.data()),
                          text.size());
    });
}

// Goes through the tab-separated parts and wants an exact name: "timestamp:1", then "file:a.zip"
// matches a.zip, while "file:a.zip.old" does not.
bool NamesFile(std::string_view trustedComment, std::string_view fileName)
{
    while (true) {
        const auto end = trustedComment.find('\t');
        const std::string_view part = trustedComment.substr(0, end);
        if (part.starts_with("file:") && part.substr(5) == fileName) return true;
        if (end == std::string_view::npos) return false;
        trustedComment.remove_prefix(end + 1);
    }
}

// The first matching part wins. The result is a view into trustedComment and must not outlive its
// text; "file:" gives an empty view, not nullopt.
std::optional<std::string_view> CommentPart(std::string_view trustedComment, std::string_view name)
{
    while (true) {
        const auto end = trustedComment.find('\t');
        const std::string_view part = trustedComment.substr(0, end);
        // The size test keeps the index in range, and the colon test stops "file" from matching
        // "filename:x".
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == ':')
            return part.substr(name.size() + 1);
        if (end == std::string_view::npos) return std::nullopt;
        trustedComment.remove_prefix(end + 1);
    }
}

// Fills Text on success and Failure otherwise. A file that cannot be opened or read counts as no
// signature, one of the wrong kind or size as malformed.
SignatureFileRead ReadSignatureFile(const std::string& path)
{
    FileRead read = ReadWholeRegularFile(path, MaxSignatureFileBytes);
    SignatureFileRead result;
    switch (read.Error) {
    case FileReadError::None: result.Text = std::move(read.Text); break;
    case FileReadError::CannotOpen:
        result.Failure = VerifyResult::Failure(Reason::NoSignature, "no signature file " + path);
        break;
    case FileReadError::NotRegular:
        result.Failure = VerifyResult::Failure(Reason::Malformed, path + " is not a regular file");
        break;
    case FileReadError::TooLarge:
        // The size in this message is written out by hand and has to follow MaxSignatureFileBytes.
        result.Failure = VerifyResult::Failure(Reason::Malformed, path + " is larger than 64 KiB");
        break;
    case FileReadError::Failed:
        result.Failure = VerifyResult::Failure(Reason::NoSignature, path + " cannot be read");
        break;
    }
    return result;
}

}  // namespace quilvern
