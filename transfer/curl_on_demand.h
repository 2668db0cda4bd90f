#pragma once
// What keeps libcurl from being loaded when the first transfer needs it.
#include <string>

namespace quilvern {

// The loader's message when libcurl could not be loaded (a missing library,
// or "...: Too many open files" and the like), "" when it is loaded.
std::string CurlLoadProblem();

}  // namespace quilvern
