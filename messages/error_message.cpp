/*
 * Finishes error box messages by looking only at their last byte.
 */
#include "messages/error_message.h"

namespace quilvern {

std::string ErrorBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace quilvern
