#include "padcheck/private_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace quilvern {

PrivateFolder::PrivateFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quilvern-padcheck-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;  // mode 0700
}

PrivateFolder::~PrivateFolder()
{
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quilvern
