#include "steps/signed_files.h"

#include "steps/diagnostics.h"
#include "text/quoted_text.h"
#include "trust/public_key.h"
#include "trust/signature_address.h"

#include <filesystem>
#include <system_error>

namespace quilvern {

namespace {

VerifyResult Check(const PlainDownload& download, const std::string& keyLine, const std::string& address,
                   const std::string& file, std::string_view fileName, LegacySignatures legacy)
{
    const auto key = ParsePublicKey(keyLine);
    if (!key)
        return VerifyResult::Failure(VerifyResult::Reason::Malformed,
                                     "the PublicKey setting is not a minisign public key");
    // A short name of its own beside the file: the file's name plus
    // ".minisig" would pass 255 bytes for the longest names that work.
    const std::string signatureFile = (std::filesystem::path(file).parent_path() / "quilvern.minisig").string();
    // A failed download leaves no file: the read then finds no signature.
    download(SignatureAddress(address), signatureFile);
    SignatureFileRead read = ReadSignatureFile(signatureFile);
    std::error_code ignored;
    std::filesystem::remove(signatureFile, ignored);
    if (!read.Text) return read.Failure;
    return VerifyFile(*key, *read.Text, file, fileName, legacy);
}

}  // namespace

VerifyResult CheckSignatureOf(const PlainDownload& download, const std::string& keyLine, const std::string& address,
                              const std::string& file, std::string_view fileName, LegacySignatures legacy)
{
    VerifyResult result = Check(download, keyLine, address, file, fileName, legacy);
    if (DiagnosticsEnabled()) Diagnose("signature of " + QuotedValue(address) + ": " + result.Describe());
    return result;
}

std::string PublicKeyDiagnosis(const std::string& keyLine)
{
    if (keyLine.empty()) return "none";
    const auto key = ParsePublicKey(keyLine);
    return key ? "key id " + KeyIdText(key->Id) : "not a minisign public key " + QuotedValue(keyLine, 60);
}

}  // namespace quilvern
