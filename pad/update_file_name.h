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

}  // namespace quilvern
