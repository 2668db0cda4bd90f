#include "padcheck/signature_report.h"

#include "files/regular_file.h"
#include "messages/wizard_messages.h"
#include "padcheck/pad_report.h"
#include "padcheck/pad_source.h"
#include "padcheck/private_folder.h"
#include "transfer/download.h"
#include "transfer/transfer_limits.h"
#include "trust/signature_address.h"
#include "trust/signature_check.h"
#include "trust/signature_file.h"

namespace quilvern {

namespace {

// A .pub file is two short lines.
constexpr std::size_t MaxKeyFileBytes = 4096;

// A signature, or the reason there is none. Callers start with Read.Failure as their result and
// replace it once Read.Text is there to verify.
struct SignatureSource {
    std::string Where;  // the signature's file or address
    SignatureFileRead Read;
};

// The signature beside a file or an address, fetched under the rules of use.
SignatureSource SignatureBeside(const std::string& fileOrAddress, AddressUse use, long totalSeconds)
{
    if (!IsAddress(fileOrAddress)) {
        const std::string path = fileOrAddress + ".minisig";
        return {path, ReadSignatureFile(path)};
    }
    SignatureSource source{SignatureAddress(fileOrAddress), {}};
    // A few short lines, capped: read in memory, as the PAD file is.
    DownloadRequest request;
    request.Address = source.Where;
    request.Use = use;
    request.MaxBytes = MaxSignatureFileBytes;
    request.TotalTimeoutSeconds = totalSeconds;
    // The PAD file's signature may come compressed, as FetchAddress allows for the PAD file
    // itself; the update's signature may not.
    request.AcceptCompressed = use == AddressUse::DownloadFromSettings;
    std::string text;
    const DownloadResult result = DownloadToText(request, text);
    // Asked before the general failure: a signature that is too large does exist and counts as
    // malformed, while any other failed download counts as no signature.
    if (result.Why == DownloadResult::Reason::TooLarge) {
        source.Read.Failure =
            VerifyResult::Failure(VerifyResult::Reason::Malformed, "the signature file is larger than 64 KiB");
    } else if (!result) {
        source.Read.Failure =
            VerifyResult::Failure(VerifyResult::Reason::NoSignature, "its download failed: " + result.Describe());
    } else {
        source.Read.Text = std::move(text);
    }
    return source;
}

// Verifies the text it is given instead of fetching the PAD file again, so the result belongs to
// the same text the report was made from.
SignatureCheck CheckPad(const PublicKey& key, const std::string& source, std::string_view padText, long totalSeconds)
{
    SignatureSource signature = SignatureBeside(source, AddressUse::DownloadFromSettings, totalSeconds);
    SignatureCheck check{signature.Where, signature.Read.Failure};
    if (signature.Read.Text) check.Result = VerifyText(key, *signature.Read.Text, padText);
    return check;
}

// The update downloaded whole, as the wizard downloads it, then checked
// with the file name the wizard saves it under.
SignatureCheck CheckUpdate(const PublicKey& key, const PadFieldValues& fields, long totalSeconds)
{
    SignatureSource signature =
        SignatureBeside(std::string(fields.DownloadUrl), AddressUse::DownloadFromPad, totalSeconds);
    SignatureCheck check{signature.Where, signature.Read.Failure};
    if (!signature.Read.Text) return check;
    PrivateFolder folder;
    if (!folder.Made()) {
        check.Result =
            VerifyResult::Failure(VerifyResult::Reason::BadSignature, "cannot make a private temporary folder");
        return check;
    }
    DownloadRequest request;
    request.Address = fields.DownloadUrl;
    request.Destination = folder.File("update");
    request.Use = AddressUse::DownloadFromPad;
    // Bounded as every download nobody can cancel.
    request.MaxBytes = MaxCheckedUpdateBytes;
    request.TotalTimeoutSeconds = totalSeconds;
    if (const DownloadResult download = DownloadToFile(request); !download) {
        check.Result = VerifyResult::Failure(VerifyResult::Reason::BadSignature,
                                             "the update cannot be downloaded: " + download.Describe());
        return check;
    }
    check.Result = VerifyFile(key, *signature.Read.Text, request.Destination, fields.UpdateFileName);
    return check;
}

}  // namespace

std::optional<PublicKey> ReadKeyOption(const std::string& keyOrFile)
{
    // An argument that parses as a key is never looked up on disk. Otherwise it names a file,
    // tried first as a .pub file and then as a bare key line; if neither fits, the last call's
    // empty result is returned.
    if (auto key = ParsePublicKey(keyOrFile)) return key;
    const std::optional<std::string> text = ReadRegularFile(keyOrFile, MaxKeyFileBytes);
    if (!text) return std::nullopt;
    if (auto key = ParsePublicKeyFile(*text)) return key;
    return ParsePublicKey(*text);
}

void CheckSignatures(PadReport& report, const PublicKey& key, bool probe, long totalSeconds)
{
    SignatureReport signatures;
    signatures.KeyId = KeyIdText(key.Id);
    signatures.Pad = CheckPad(key, report.Source, report.Text.View(), totalSeconds);
    // The wizard never reads a PAD file whose signature fails, so it never
    // fetches the update it names: neither does the check.
    if (probe && signatures.Pad.Result && !report.Fields.DownloadUrl.empty())
        signatures.Update = CheckUpdate(key, report.Fields, totalSeconds);

    if (report.Status != PadUnreadable) {
        // The wizard never reads a PAD file whose signature fails.
        if (!signatures.Pad.Result) {
            report.Status = WizardStopsOnPad;
            report.Problem = messages::PadNotAvailable;
        } else if (signatures.Update && !signatures.Update->Result && report.Status == WizardGoesOn) {
            report.Status = WizardStopsOnPad;
            report.Problem = messages::DownloadFailed;
        }
    }
    report.Signatures = std::move(signatures);
}

void WarnAboutUncheckedSignature(PadReport& report, long totalSeconds)
{
    const SignatureSource signature = SignatureBeside(report.Source, AddressUse::DownloadFromSettings, totalSeconds);
    // Says nothing when no signature could be read, whatever the cause. A signature that is found
    // adds a warning but leaves Status alone.
    if (!signature.Read.Text) return;
    report.Found.push_back(Warning{"signature-not-checked", 0, "",
                                   "a signature lies beside the PAD file (" + signature.Where +
                                       "); give the key with --key to check it as the wizard does"});
}

}  // namespace quilvern
