#pragma once
#include <string>

namespace quilvern {

// The text of the standard error box: the error's message with a full stop
// appended when its last character sorts above the full stop.
std::string ErrorBoxText(std::string message);

}  // namespace quilvern
