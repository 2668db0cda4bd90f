#pragma once
// What the wizard keeps for the user between runs, one small entry per PAD
// address and kind: what must not be forgotten in the state folder
// ($XDG_STATE_HOME/quilvern/, else ~/.local/state/quilvern/), what may be
// lost in the cache folder ($XDG_CACHE_HOME/quilvern/, else
// ~/.cache/quilvern/). A folder is used only when it is a real folder of
// this user that nobody else may enter (made 0700 when missing), so that
// another local user can neither read nor plant an entry. An entry is named
// by a hash of its address, begins with the address itself (so that an
// entry of another address reads as none), is read with a size cap and
// written through a temporary and rename (mode 0600): a damaged, oversized,
// foreign or linked entry reads as none and the next write replaces it.
// Nothing here fails a run: an entry that cannot be kept is not kept, and
// the reason is given for the diagnostics.
#include <cstddef>
#include <string>
#include <string_view>

namespace quilvern {

enum class UserStore { State, Cache };

// The store's folder ("…/quilvern", no final separator) for this home
// folder and XDG variable value (XDG_STATE_HOME or XDG_CACHE_HOME); a
// relative or empty value falls back on the home folder's default, as the
// XDG rules say. "" when there is neither.
std::string UserStoreFolder(UserStore store, const std::string& home, const std::string& xdgValue);

// The folder of the store from this process's environment (HOME and the
// store's XDG variable as the wizard was started).
std::string UserStoreFolder(UserStore store);

struct UserEntry {
    bool Found = false;
    std::string Content;  // what was written, without the address line
    std::string Why;      // why none was found, for the diagnostics
};

// The entry of this kind ("skipped-version", say: letters, digits and "-")
// for address in folder, when it holds at most maxBytes.
UserEntry ReadUserEntry(const std::string& folder, std::string_view kind, std::string_view address,
                        std::size_t maxBytes);

// Writes the entry in place of any old one, making the folder when missing;
// "" when it was written, else why not.
std::string WriteUserEntry(const std::string& folder, std::string_view kind, std::string_view address,
                           std::string_view content);

// The entry's file name inside the folder.
std::string UserEntryName(std::string_view kind, std::string_view address);

}  // namespace quilvern
