#include "update_copy.h"

#include <filesystem>
#include <system_error>

bool IsSafeUpdateFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool CopyUpdateFile(const std::string& tempFolder, const std::string& saveFolder, const std::string& fileName)
{
    // The name comes from a downloaded file: it must not lead the copy out
    // of the chosen folder.
    if (!IsSafeUpdateFileName(fileName)) return false;
    try {
        const std::filesystem::path source(tempFolder + fileName);
        // Joined with "/" even after a trailing "/": the system accepts "//".
        const std::filesystem::path destination(saveFolder + "/" + fileName);
        std::error_code error;
        const bool copied =
            std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, error);
        return copied && !error;
    } catch (...) {
        return false; // only allocation can throw here; still just a failed copy
    }
}
