/*
 * Judges what a verified signature's trusted comment says and returns the reason for refusal as
 * text, empty when the file is taken. The PAD checks run in the order file name, newest time seen,
 * age, and the first that fails gives the reason. Nothing is stored here: the caller supplies the
 * clock and the newest time, and keeps the new one.
 */
#include "steps/signature_rules.h"

#include "pad/update_file_name.h"
#include "text/quoted_text.h"
#include "trust/signature_check.h"

#include <charconv>

namespace quilvern {

namespace {

constexpr std::int64_t SecondsPerDay = std::int64_t{24} * 60 * 60;

}  // namespace

std::optional<std::int64_t> SignatureTime(std::string_view trustedComment)
{
    const auto part = CommentPart(trustedComment, "timestamp");
    if (!part || part->empty()) return std::nullopt;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(part->data(), part->data() + part->size(), seconds);
    // Parsing stops at the first non-digit, so the end check refuses "12x"; a number too large for
    // 64 bits sets error.
    if (error != std::errc() || end != part->data() + part->size() || seconds < 0) return std::nullopt;
    return seconds;
}

std::string PadSignatureRefusal(const PadSignatureFacts& facts)
{
    // A comment without a file part passes this check.
    if (const auto file = CommentPart(facts.TrustedComment, "file")) {
        const std::string own = UpdateFileNameOf(facts.PadAddress);
        if (*file != own)
            return "the trusted comment names file:" + std::string(*file) + ", the PAD address's file is " +
                   QuotedValue(own);
    }
    const auto time = SignatureTime(facts.TrustedComment);
    if (facts.NewestSeen) {
        if (!time) return "the trusted comment has no timestamp, and one was verified before for this address";
        // An equal time passes, so an unchanged PAD file can be checked on every run.
        if (*time < *facts.NewestSeen)
            return "signed at " + std::to_string(*time) + ", older than the signature verified before (" +
                   std::to_string(*facts.NewestSeen) + "): an old PAD file sent again";
    }
    if (facts.MaxAgeDays > 0) {
        if (!time) return "the trusted comment has no timestamp, and MaxSignatureAge is set";
        const std::int64_t age = facts.Now - *time;
        // With MaxAgeDays 30 the limit is 2592000 seconds: exactly that age passes, one second
        // more is refused.
        if (age > facts.MaxAgeDays * SecondsPerDay)
            return "signed " + std::to_string(age / SecondsPerDay) +
                   " days ago, more than MaxSignatureAge=" + std::to_string(facts.MaxAgeDays);
    }
    return {};
}

std::string UpdateSignatureRefusal(std::string_view trustedComment, std::string_view padVersion)
{
    const auto version = CommentPart(trustedComment, "version");
    // Compared as text: "1.0" and "1.00" differ.
    if (!version || *version == padVersion) return {};
    return "the trusted comment names version:" + std::string(*version) + ", the PAD file's Program_Version is " +
           QuotedValue(padVersion);
}

}  // namespace quilvern
