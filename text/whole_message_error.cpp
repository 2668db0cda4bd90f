/*
 * Builds errors that keep their message whole, and reads it back from a base-class reference by
 * dynamic type.
 */
#include "text/whole_message_error.h"

namespace quilvern {

WholeMessageError::WholeMessageError(const std::string& message) : std::runtime_error(message), message_(message) {}

std::string MessageOf(const std::exception& error)
{
    if (const auto* whole = dynamic_cast<const WholeMessageError*>(&error)) return whole->Message();
    return error.what();
}

}  // namespace quilvern
