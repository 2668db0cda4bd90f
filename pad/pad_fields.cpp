#include "pad/pad_fields.h"

#include "pad/tag_value.h"
#include "pad/update_file_name.h"
#include "text/integer_text.h"

#include <array>
#include <cstdio>
#include <iterator>

namespace quilvern {

namespace {

// "<name>" or "</name>".
std::string Tag(const char* opening, const char* name)
{
    std::string tag = opening;
    tag += name;
    tag += '>';
    return tag;
}

}  // namespace

PadFieldValues ExtractPadFields(std::string_view padText)
{
    // Each value lies between the first opening tag of its element and the
    // closing tag after it (ExtractTagValue). The opening tags are all found
    // in one pass over the text, so that a 16 MiB value is crossed once,
    // not once for every element that comes after it.
    constexpr std::size_t count = std::size(PadElements);
    std::array<std::string, count> openTags;
    std::array<std::size_t, count> opens{};
    for (std::size_t i = 0; i < count; ++i) {
        openTags[i] = Tag("<", PadElements[i].Name);
        opens[i] = std::string_view::npos;
    }
    std::size_t missing = count;
    for (std::size_t at = padText.find('<'); at != std::string_view::npos && missing > 0;
         at = padText.find('<', at + 1)) {
        for (std::size_t i = 0; i < count; ++i) {
            if (opens[i] != std::string_view::npos || !TagAt(padText, at, openTags[i])) continue;
            opens[i] = at;
            --missing;
            break;  // no tag is the start of another
        }
    }

    PadFieldValues fields;
    for (std::size_t i = 0; i < count; ++i) {
        if (opens[i] == std::string_view::npos) continue;
        fields.*PadElements[i].Field =
            ValueUntil(padText.substr(opens[i] + openTags[i].size()), Tag("</", PadElements[i].Name));
    }

    if (fields.InfoUrl.empty()) fields.InfoUrl = fields.CompanyUrl;
    fields.UpdateFileName = UpdateFileNameOf(fields.DownloadUrl);
    return fields;
}

std::vector<DownloadAddress> DownloadAddresses(const PadFieldValues& fields)
{
    std::vector<DownloadAddress> addresses;
    for (const PadElement& element : DownloadAddressElements) {
        const std::string_view address = fields.*element.Field;
        if (address.empty()) continue;
        bool seen = false;
        for (const DownloadAddress& earlier : addresses) seen = seen || earlier.Address == address;
        if (!seen) addresses.push_back({element.Name, address});
    }
    return addresses;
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
    const int day = ParseInteger(fields.ReleaseDay);
    const int month = ParseInteger(fields.ReleaseMonth);
    const int year = ParseInteger(fields.ReleaseYear);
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
