#pragma once
// How the check of a file's signature ended, with enough detail for a
// diagnostic line and the check tool's report.
#include <string>

namespace quilvern {

struct VerifyResult {
    enum class Reason {
        Verified,
        NoSignature,  // also when it was not fetched
        Malformed,    // also when the key is none; Detail says what
        WrongKey,
        BadSignature,       // also when the file cannot be read
        BadTrustedComment,  // or the signature line was changed
        WrongFile,          // genuine, but the trusted comment names another file
        LegacyRefused,      // the legacy "Ed" algorithm, which the settings do not allow
    };

    Reason Why = Reason::NoSignature;
    std::string KeyId;           // the signature's key id, once its line was read
    std::string TrustedComment;  // once read; vouched for only when Verified or WrongFile
    std::string Detail;

    static VerifyResult Failure(Reason why, std::string detail);

    explicit operator bool() const { return Why == Reason::Verified; }
    // Whether TrustedComment is the author's: the global signature holds.
    bool CommentVouched() const { return Why == Reason::Verified || Why == Reason::WrongFile; }

    // One line, e.g. "verified with key id 11A7BAEB960585F6, trusted comment
    // \"timestamp:1700000000\tfile:pad.xml\thashed\"" or "bad signature: ...".
    std::string Describe() const;
};

// The reason's name as the enumerator spells it ("WrongKey"), for JSON.
const char* ReasonName(VerifyResult::Reason reason);

}  // namespace quilvern
