#pragma once
// What a genuine signature's trusted comment must still say for the file
// to be taken: the author signs "timestamp:<seconds>" (minisign's default),
// "file:<name>" and "version:<v>", and the global signature covers them,
// so an old release sent again, or the signed file of another program or
// release, is told from the current one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

// The signature's time, "timestamp:<seconds>"; nullopt when the trusted
// comment has none or it is no number.
std::optional<std::int64_t> SignatureTime(std::string_view trustedComment);

struct PadSignatureFacts {
    std::string_view TrustedComment;         // vouched for by the global signature
    std::string_view PadAddress;             // the PadFile setting
    long MaxAgeDays = 0;                     // MaxSignatureAge; 0: any age
    std::int64_t Now = 0;                    // seconds since 1970
    std::optional<std::int64_t> NewestSeen;  // the newest time verified before for this address
};

// Why the PAD file's genuine signature is refused: older than one verified
// before for this address (replay), older than MaxSignatureAge (freeze),
// without a time where one is needed, or naming another file than the PAD
// address's own (the PAD file of another program signed with the same
// key). "" when it is taken.
std::string PadSignatureRefusal(const PadSignatureFacts& facts);

// Why the update's genuine signature is refused: its "version:" part names
// another version than the PAD file's Program_Version. "" when it is taken.
std::string UpdateSignatureRefusal(std::string_view trustedComment, std::string_view padVersion);

}  // namespace quilvern
