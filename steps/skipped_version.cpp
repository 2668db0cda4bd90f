/*
 * Stores and reads back the version the user chose to skip, as an entry in the user store's state
 * folder with the PAD address as key. Failures come back as text for the diagnostics.
 */
#include "steps/skipped_version.h"

#include "files/user_store.h"

#include <utility>

namespace quilvern {

namespace {

// Sets these entries apart from others kept in the same folder for the same address.
constexpr std::string_view Kind = "skipped-version";

}  // namespace

SkippedVersion ReadSkippedVersion(std::string_view padAddress)
{
    const std::string folder = UserStoreFolder(UserStore::State);
    if (folder.empty()) return {false, {}, "no state folder (neither XDG_STATE_HOME nor HOME is usable)"};
    UserEntry entry = ReadUserEntry(folder, Kind, padAddress, MaxSkippedVersionBytes);
    // An entry written empty forgets the version.
    if (entry.Found && entry.Content.empty()) return {false, {}, "no version is skipped"};
    return {entry.Found, std::move(entry.Content), std::move(entry.Why)};
}

std::string RememberSkippedVersion(std::string_view padAddress, std::string_view version)
{
    // Reading uses the same limit; exactly 1024 bytes still passes.
    if (version.size() > MaxSkippedVersionBytes) return "the version is too long to remember";
    const std::string folder = UserStoreFolder(UserStore::State);
    if (folder.empty()) return "no state folder (neither XDG_STATE_HOME nor HOME is usable)";
    return WriteUserEntry(folder, Kind, padAddress, version);
}

}  // namespace quilvern
