// Keeps every test request on loopback even when the environment names a
// proxy: libcurl reads no_proxy, and "*" exempts every host. Runs before
// main, while the process has one thread.
#include <cstdlib>

namespace {
const bool NoProxy = [] {
    ::setenv("no_proxy", "*", 1);
    ::setenv("NO_PROXY", "*", 1);
    return true;
}();
}  // namespace
