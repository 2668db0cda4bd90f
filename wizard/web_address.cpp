/*
 * Judges an address by its opening scheme alone, in upper or lower case.
 */
#include "web_address.h"

#include "text_routines.h"

bool IsWebAddress(std::string_view address)
{
    const std::string lower = LowerCaseAscii(address);
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("ftp://");
}
