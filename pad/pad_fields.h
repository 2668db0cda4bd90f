#pragma once
// The values the wizard takes from a PAD file's text, found by tag search.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilvern {

// Views into the PAD text they were found in, valid as long as it is: a
// 16 MiB value costs no copy until something keeps it.
struct PadFieldValues {
    std::string_view ProgramVersion;  // Program_Version
    std::string_view DownloadUrl;     // Primary_Download_URL
    std::string_view SecondaryUrl;    // Secondary_Download_URL, the first mirror
    std::string_view AdditionalUrl1;  // Additional_Download_URL_1
    std::string_view AdditionalUrl2;  // Additional_Download_URL_2
    std::string_view InfoUrl;         // Application_Info_URL, else Company_WebSite_URL
    std::string_view CompanyUrl;      // Company_WebSite_URL
    std::string_view SupportEmail;    // Support_Email
    std::string_view ReleaseYear;     // Program_Release_Year
    std::string_view ReleaseMonth;    // Program_Release_Month
    std::string_view ReleaseDay;      // Program_Release_Day
    std::string_view FileSizeK;       // File_Size_K
    std::string_view ChangeInfo;      // Program_Change_Info
    // The file name DownloadUrl saves under (UpdateFileNameOf): decoded, so
    // a text of its own.
    std::string UpdateFileName;
};

// The elements the wizard reads, each with the field its value goes to, in
// the order they are read. Application_Info_URL fills InfoUrl, which then
// falls back on Company_WebSite_URL.
struct PadElement {
    const char* Name;
    std::string_view PadFieldValues::*Field;
};
inline constexpr PadElement PadElements[] = {
    {"Program_Version", &PadFieldValues::ProgramVersion},
    {"Primary_Download_URL", &PadFieldValues::DownloadUrl},
    {"Secondary_Download_URL", &PadFieldValues::SecondaryUrl},
    {"Additional_Download_URL_1", &PadFieldValues::AdditionalUrl1},
    {"Additional_Download_URL_2", &PadFieldValues::AdditionalUrl2},
    {"Application_Info_URL", &PadFieldValues::InfoUrl},
    {"Company_WebSite_URL", &PadFieldValues::CompanyUrl},
    {"Support_Email", &PadFieldValues::SupportEmail},
    {"Program_Release_Year", &PadFieldValues::ReleaseYear},
    {"Program_Release_Month", &PadFieldValues::ReleaseMonth},
    {"Program_Release_Day", &PadFieldValues::ReleaseDay},
    {"File_Size_K", &PadFieldValues::FileSizeK},
    {"Program_Change_Info", &PadFieldValues::ChangeInfo},
};

PadFieldValues ExtractPadFields(std::string_view padText);

// Where the update may be downloaded from, in the order it is tried: the
// primary address, then the mirrors; each with the element it came from.
struct DownloadAddress {
    const char* Element;
    std::string_view Address;
};
inline constexpr PadElement DownloadAddressElements[] = {
    {"Primary_Download_URL", &PadFieldValues::DownloadUrl},
    {"Secondary_Download_URL", &PadFieldValues::SecondaryUrl},
    {"Additional_Download_URL_1", &PadFieldValues::AdditionalUrl1},
    {"Additional_Download_URL_2", &PadFieldValues::AdditionalUrl2},
};
// The non-empty ones, primary first; an address given twice is tried once.
std::vector<DownloadAddress> DownloadAddresses(const PadFieldValues& fields);

struct CalendarDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    bool operator==(const CalendarDate&) const = default;
};

// The release date when year, month and day texts are all non-empty and
// form a valid Gregorian date (year 1 to 9999); nullopt otherwise. Converts
// day first, then month, then year, and raises NotAnIntegerError for the first
// text that is not an integer.
std::optional<CalendarDate> ReleaseDate(const PadFieldValues& fields);

// "yyyy-mm-dd", where no regional date format is at hand.
std::string IsoDateText(const CalendarDate& date);

}  // namespace quilvern
