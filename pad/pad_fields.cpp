#include "pad/pad_fields.h"

#include "pad/tag_value.h"
#include "text/integer_text.h"

#include <cstdio>

namespace quilvern {

PadFieldValues ExtractPadFields(std::string_view padText)
{
    PadFieldValues fields;
    for (const PadElement& element : PadElements) {
        const std::string name = element.Name;
        fields.*element.Field = ExtractTagValue(padText, "<" + name + ">", "</" + name + ">");
    }

    if (fields.InfoUrl.empty()) fields.InfoUrl = fields.CompanyUrl;
    const std::size_t slash = fields.DownloadUrl.rfind('/');
    fields.UpdateFileName = slash == std::string_view::npos ? fields.DownloadUrl : fields.DownloadUrl.substr(slash + 1);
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
