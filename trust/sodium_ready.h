#pragma once

namespace quilvern {

// Initialises libsodium on the first call (thread-safe); false when it
// cannot be, in which case nothing can be verified.
bool SodiumReady();

}  // namespace quilvern
