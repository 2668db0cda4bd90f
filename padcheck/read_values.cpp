#include "padcheck/read_values.h"

namespace quilvern {

std::vector<NamedValue> ReadValues(const PadFieldValues& fields)
{
    return {{"Program_Version", &fields.ProgramVersion},
            {"Primary_Download_URL", &fields.DownloadUrl},
            {"Application_Info_URL", &fields.InfoUrl},
            {"Company_WebSite_URL", &fields.CompanyUrl},
            {"Support_Email", &fields.SupportEmail},
            {"Program_Release_Year", &fields.ReleaseYear},
            {"Program_Release_Month", &fields.ReleaseMonth},
            {"Program_Release_Day", &fields.ReleaseDay},
            {"File_Size_K", &fields.FileSizeK},
            {"Program_Change_Info", &fields.ChangeInfo}};
}

}  // namespace quilvern
