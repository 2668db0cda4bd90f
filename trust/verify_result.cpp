/*
 * Builds failed check results and turns a result into text: a sentence for people, or a bare
 * reason name for JSON. Both texts depend on Why alone, so a new reason needs a case in each
 * switch.
 */
#include "trust/verify_result.h"

#include "text/quoted_text.h"
#include "text/text_routines.h"

namespace quilvern {

VerifyResult VerifyResult::Failure(Reason why, std::string detail)
{
    // KeyId and TrustedComment stay empty here. The reason is stored unchecked: passing Verified
    // would give a result that converts to true.
    VerifyResult result;
    result.Why = why;
    result.Detail = std::move(detail);
    return result;
}

std::string VerifyResult::Describe() const
{
    switch (Why) {
    // Only this case prints KeyId and TrustedComment; the failures show just Detail, even
    // WrongFile, whose comment is vouched for.
    case Reason::Verified: return "verified with key id " + KeyId + ", trusted comment " + QuotedValue(TrustedComment);
    case Reason::NoSignature: return WithDetail("no signature", Detail);
    case Reason::Malformed: return WithDetail("malformed signature", Detail);
    case Reason::WrongKey: return WithDetail("signed with another key", Detail);
    case Reason::BadSignature: return WithDetail("bad signature", Detail);
    case Reason::BadTrustedComment: return WithDetail("bad trusted comment", Detail);
    case Reason::WrongFile: return WithDetail("signature of another file", Detail);
    case Reason::LegacyRefused: return WithDetail("legacy signature refused", Detail);
    }
    // Reached only when Why holds a value outside the enumerators.
    return "unknown";
}

const char* ReasonName(VerifyResult::Reason reason)
{
    using Reason = VerifyResult::Reason;
    switch (reason) {
    case Reason::Verified: return "Verified";
    case Reason::NoSignature: return "NoSignature";
    case Reason::Malformed: return "Malformed";
    case Reason::WrongKey: return "WrongKey";
    case Reason::BadSignature: return "BadSignature";
    case Reason::BadTrustedComment: return "BadTrustedComment";
    case Reason::WrongFile: return "WrongFile";
    case Reason::LegacyRefused: return "LegacyRefused";
    }
    return "Unknown";
}

}  // namespace quilvern
