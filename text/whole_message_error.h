#pragma once
// An error whose message quotes outside text. what() is a C string and ends
// at the first NUL byte a quoted value holds, so the message is also kept
// whole, and whoever shows an error reads it through MessageOf.
#include <exception>
#include <stdexcept>
#include <string>

namespace quilvern {

class WholeMessageError : public std::runtime_error {
public:
    explicit WholeMessageError(const std::string& message);
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// The whole message of any error: a WholeMessageError's own, else what().
std::string MessageOf(const std::exception& error);

}  // namespace quilvern
