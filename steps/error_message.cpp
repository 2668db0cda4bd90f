/*
 * Completes error texts with a closing full stop.
 */
#include "steps/error_message.h"

std::string ErrorBoxText(std::string message)
{
    // Compared unsigned, so a UTF-8 ending counts as above '.'; an ending such as '!' or ')' sorts
    // below it and stays.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}
