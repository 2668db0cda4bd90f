#pragma once
#include <string>
#include <string_view>

namespace quilvern {

// What every request names as its client: "Quilvern/<version>", with the
// project's address as "(+address)" when the build names one, so that an
// author can tell which releases poll the PAD host.
std::string UserAgentText(std::string_view version, std::string_view projectUrl);

// The user agent of this build.
const std::string& UserAgent();

}  // namespace quilvern
