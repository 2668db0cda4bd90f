#pragma once
#include <string>
#include <string_view>

namespace quilvern {

// The name the update is saved under, as a browser names a download: the
// last segment of the download address's path, without query or fragment,
// percent-decoded (an escape that is not two hex digits stays as written).
// An address with a scheme and no path gives "". Whether the name may be
// used is the safe-name rule's to decide: decoding can give "/" or NUL.
std::string UpdateFileNameOf(std::string_view downloadUrl);

// Whether a name from the address says nothing of the file: it has no
// extension, or it is a server script (".php", ".asp", ".aspx", ".cgi",
// ".jsp"), so that the name the server gives is the better one.
bool NamesNoFile(std::string_view name);

// The name a server gives the file it sends: the Content-Disposition
// header's filename* (RFC 6266, with its charset UTF-8 or ISO-8859-1), else
// its filename, else the last path segment of the address the redirects
// ended at when that names a file (NamesNoFile is false). "" when none.
// Whether the name may be used is the safe-name rule's to decide.
std::string ServedFileName(std::string_view contentDisposition, std::string_view finalAddress);

}  // namespace quilvern
