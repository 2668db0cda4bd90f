#pragma once
// Which addresses the wizard may fetch, follow or open, by where the address
// came from and what is done with it.
#include <string>
#include <string_view>

namespace quilvern {

enum class AddressUse {
    OpenFromPad,           // a page named by the downloaded PAD file (the web site row and button)
    OpenFromSettings,      // a link in a text the wizard or the user's settings composed
    DownloadFromSettings,  // the PAD address from the settings, the build's probe addresses
    DownloadFromPad,       // the update file named by the downloaded PAD file
    Redirect,              // where a server sends any download
};

// The scheme before the first ":", lower-cased; empty when the address has
// none (a local path, "C:\..." or a host without a scheme). A scheme is a
// letter, then letters, digits, "+", "-" or ".", and at least two characters
// long so that a drive letter stays part of a path.
std::string AddressScheme(std::string_view address);

// The scheme a download uses, as libcurl reads the address: one only when
// ":/" follows it ("localhost:8080/pad.xml" has none, libcurl guesses http),
// lower-cased; empty when there is none.
std::string FetchScheme(std::string_view address);

bool IsAllowed(AddressUse use, std::string_view address);

// The protocols libcurl may use for a download of this use, in the form of
// CURLOPT_PROTOCOLS_STR; for Redirect, the form of CURLOPT_REDIR_PROTOCOLS_STR.
// Empty for the uses that are never downloads.
const char* CurlProtocols(AddressUse use);

// A web address written without its scheme, as PAD files often have them
// ("www.example.com/info"), with "http://" in front, the way the desktop's
// shell opens it: text that starts with a host name (letters, digits, dots
// and hyphens, a dot among them, ended by the text's end, "/", ":", "?" or
// "#") and has no scheme. Anything else is returned unchanged.
std::string WithWebScheme(std::string_view address);

// The address to hand to the opener for a link's text: a "mailto:" address
// without its parameters (everything from the first "?" or "#" dropped, so
// that a PAD file cannot attach files or fill in a message); any other text
// unchanged.
std::string AddressToOpen(std::string_view linkText);

}  // namespace quilvern
