#include "trust/sodium_ready.h"

#include <sodium.h>

namespace quilvern {

bool SodiumReady()
{
    // 0: initialised now, 1: already was; -1: failed.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace quilvern
