#include "pad/pad_fields.h"

#include <cstdio>

#include "pad/tag_value.h"
#include "text/integer_text.h"
#include "text/text_routines.h"

namespace quilvern {

PadFieldValues ExtractPadFields(std::string_view padText)
{
    auto element = [padText](std::string_view openTag, std::string_view closeTag) {
        return ExtractTagValue(padText, openTag, closeTag);
    };
    PadFieldValues fields;
    fields.ProgramVersion = element("<Program_Version>", "</Program_Version>");
    fields.DownloadUrl = element("<Primary_Download_URL>", "</Primary_Download_URL>");
    fields.InfoUrl = element("<Application_Info_URL>", "</Application_Info_URL>");
    fields.CompanyUrl = element("<Company_WebSite_URL>", "</Company_WebSite_URL>");
    fields.SupportEmail = element("<Support_Email>", "</Support_Email>");
    fields.ReleaseYear = element("<Program_Release_Year>", "</Program_Release_Year>");
    fields.ReleaseMonth = element("<Program_Release_Month>", "</Program_Release_Month>");
    fields.ReleaseDay = element("<Program_Release_Day>", "</Program_Release_Day>");
    fields.FileSizeK = element("<File_Size_K>", "</File_Size_K>");
    fields.ChangeInfo = element("<Program_Change_Info>", "</Program_Change_Info>");

    if (fields.InfoUrl.empty()) fields.InfoUrl = fields.CompanyUrl;
    fields.UpdateFileName = TextAfterLast(fields.DownloadUrl, '/');
    return fields;
}

namespace {

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return days[month - 1];
}

}  // namespace

std::optional<CalendarDate> ReleaseDate(const PadFieldValues& fields)
{
    if (fields.ReleaseYear.empty() || fields.ReleaseMonth.empty() || fields.ReleaseDay.empty()) {
        return std::nullopt;
    }
    // This order decides which bad text the conversion error names.
    const int day = StrToInt(fields.ReleaseDay);
    const int month = StrToInt(fields.ReleaseMonth);
    const int year = StrToInt(fields.ReleaseYear);
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    return CalendarDate{year, month, day};
}

std::string IsoDateText(const CalendarDate& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    return text;
}

}  // namespace quilvern
