/*
 * Builds the client name that requests send, from the build's own version and project address.
 */
#include "transfer/user_agent.h"

#include "build_settings.h"

namespace quilvern {

std::string UserAgentText(std::string_view version, std::string_view projectUrl)
{
    std::string agent = "Quilvern/";
    agent += version;
    if (!projectUrl.empty()) {
        agent += " (+";
        agent += projectUrl;
        agent += ')';
    }
    return agent;
}

const std::string& UserAgent()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::string agent = UserAgentText(build::OwnVersion, build::ProjectUrl);
    return agent;
}

}  // namespace quilvern
