/*
 * Predicts what the wizard will do with the values read from a PAD file and adds a warning to the
 * sink wherever that may surprise the author. CheckValues is the entry point: it reports missing
 * essential values itself, then runs the single checks in a fixed order, which is also the order
 * their warnings are added in. The checks share no state beyond the sink and do not change the
 * fields. Places in the file come from offsetOf, while a warning that belongs to no single element
 * carries NoOffset.
 */
#include "padcheck/value_checks.h"

#include "padcheck/read_values.h"
#include "text/display_text.h"
#include "text/integer_text.h"
#include "text/quoted_text.h"
#include "text/text_routines.h"
#include "transfer/address_policy.h"
#include "transfer/update_copy.h"

#include <algorithm>
#include <string>

namespace quilvern {

namespace {

// Accepts ASCII digits only, so "1,024", "-5" and "12 " all fail, and so does empty text. Nothing
// is converted, so a long run of digits cannot overflow.
bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An address from a downloaded PAD file is fetched only over these schemes.
void CheckDownloadAddress(const PadFieldValues& fields, std::size_t at, WarningSink& sink)
{
    // CheckValues has already reported an empty address as missing, so a second warning would only
    // repeat it.
    if (fields.DownloadUrl.empty()) return;
    const std::string scheme = AddressScheme(fields.DownloadUrl);
    if (!IsAllowed(AddressUse::DownloadFromPad, fields.DownloadUrl)) {
        sink.Add("address-refused", "Primary_Download_URL", at,
                 "the wizard refuses to download from a " + scheme +
                     ": address named in a PAD file; use http, https, ftp or ftps");
    } else if (fields.DownloadUrl.find(":/") == std::string_view::npos) {
        sink.Add("address-no-scheme", "Primary_Download_URL", at,
                 "the download address " + Quoted(fields.DownloadUrl) +
                     " does not start with http://, https://, ftp:// or ftps://: the download guesses the scheme");
    }
}

// The wizard decodes no entities: "&amp;" in an address is sent as written.
void CheckEntities(std::string_view address, const std::string& element, std::size_t at, WarningSink& sink)
{
    // "&#" covers decimal and hexadecimal references alike, such as "&#38;" and "&#x26;". A plain
    // "&" between query parameters matches neither pattern and gives no warning.
    if (address.find("&amp;") == std::string_view::npos && address.find("&#") == std::string_view::npos) return;
    sink.Add("entity-in-address", element, at,
             "the address " + Quoted(address) +
                 " holds an XML entity or character reference: the wizard uses it "
                 "as written, undecoded");
}

void CheckUpdateFileName(const PadFieldValues& fields, std::size_t at, WarningSink& sink)
{
    if (fields.DownloadUrl.empty()) return;
    const std::string& name = fields.UpdateFileName;
    // The empty name is tested before the safety check so that it gets a message naming its cause,
    // the closing "/".
    if (name.empty()) {
        sink.Add("file-name", "Primary_Download_URL", at,
                 "the download address ends in \"/\": the file name is empty and the download fails");
    } else if (!IsSafeUpdateFileName(name)) {
        sink.Add("file-name", "Primary_Download_URL", at,
                 "the file name " + Quoted(name) + " is not a plain file name: the wizard does not download it");
    } else if (name != TextAfterLast(fields.DownloadUrl, '/') || name.find_first_of("&=") != std::string::npos) {
        // The name is usable but may not be the one the author expects. It differs from the raw
        // text after the last "/" when a query was dropped or an escape decoded: "my%20app.exe" is
        // saved as "my app.exe". A name equal to that text is still reported if it holds "&" or
        // "=", as "file=app.exe" does.
        sink.Add("file-name", "Primary_Download_URL", at,
                 "the update is saved under the name " + Quoted(name) +
                     " (the last segment of the address's path, without query or fragment, escapes decoded)");
    }
}

// Only web and ftp pages are opened from the Web site button and link.
void CheckInfoAddress(const PadFieldValues& fields, const std::string& element, std::size_t at, WarningSink& sink)
{
    if (fields.InfoUrl.empty()) {
        // With both elements empty there is no value to point at, hence no offset, and the warning
        // names Application_Info_URL whatever element was passed in.
        sink.Add("address-not-opened", "Application_Info_URL", WarningSink::NoOffset,
                 "neither Application_Info_URL nor Company_WebSite_URL has a value: no Web site button, an empty link");
        return;
    }
    // WithWebScheme's result differs from InfoUrl only if it changed the address. The first
    // warning also requires that the changed address may be opened; if not, the original is judged
    // by the second test, so an address gets at most one of the two.
    const std::string opened = WithWebScheme(fields.InfoUrl);
    if (opened != fields.InfoUrl && IsAllowed(AddressUse::OpenFromPad, opened)) {
        sink.Add("address-no-scheme", element, at,
                 "the web site address " + Quoted(fields.InfoUrl) +
                     " does not start with http:// or https://: the wizard opens " + Quoted(opened));
    } else if (!IsAllowed(AddressUse::OpenFromPad, fields.InfoUrl)) {
        sink.Add("address-not-opened", element, at,
                 "the web site address " + Quoted(fields.InfoUrl) +
                     " is not an http, https, ftp or ftps address: the wizard never opens it");
    }
}

void CheckSupportEmail(const PadFieldValues& fields, std::size_t at, WarningSink& sink)
{
    const std::string_view email = fields.SupportEmail;
    if (email.empty()) return;
    // The prefix must be tested before the "@": an address with "mailto:" in front usually holds
    // an "@" as well and would pass the other test. Lower-casing catches "MailTo:" too.
    if (LowerCaseAscii(email).starts_with("mailto:")) {
        sink.Add(
            "address-not-opened", "Support_Email", at,
            "Support_Email starts with \"mailto:\": the wizard adds its own, the link opens \"mailto:mailto:...\"");
    } else if (email.find('@') == std::string_view::npos) {
        sink.Add("address-not-opened", "Support_Email", at,
                 "Support_Email " + Quoted(email) + " is not an e-mail address: its mail link does not work");
    }
}

void CheckSize(const PadFieldValues& fields, std::size_t at, WarningSink& sink)
{
    // A missing size is no fault and stays silent. Other text is quoted as the wizard would show
    // it, with the unit appended: "1.5" gives "1.5 KB".
    if (fields.FileSizeK.empty() || AllDigits(fields.FileSizeK)) return;
    sink.Add("size-not-a-number", "File_Size_K", at,
             "File_Size_K " + Quoted(fields.FileSizeK) + " is not a whole number of kilobytes: the wizard shows " +
                 Quoted(std::string(fields.FileSizeK) + " KB"));
}

void CheckReleaseDate(const PadFieldValues& fields, const ElementOffset& offsetOf, WarningSink& sink)
{
    // The order of this array is the order in which the loop below tests the parts, so it must
    // stay day, month, year to name the part the wizard stops at.
    const struct {
        const char* Element;
        const std::string_view* Value;
    } parts[] = {{"Program_Release_Day", &fields.ReleaseDay},
                 {"Program_Release_Month", &fields.ReleaseMonth},
                 {"Program_Release_Year", &fields.ReleaseYear}};
    const bool all = !fields.ReleaseYear.empty() && !fields.ReleaseMonth.empty() && !fields.ReleaseDay.empty();
    const bool any = !fields.ReleaseYear.empty() || !fields.ReleaseMonth.empty() || !fields.ReleaseDay.empty();
    // A date left out altogether is accepted silently; one given in part gets a single warning
    // without an offset, as it concerns several elements.
    if (!all) {
        if (any)
            sink.Add("release-date", "", WarningSink::NoOffset,
                     "the release year, month and day are not all given: the wizard shows no release date");
        return;
    }
    // The wizard converts day, month, year in this order and stops at the
    // first that is not an integer, with an error box.
    for (const auto& part : parts) {
        if (!ReadIntegerText(*part.Value)) {
            sink.Add("release-date", part.Element, offsetOf(part.Element),
                     std::string(part.Element) + " " + Quoted(*part.Value) +
                         " is not a number: the wizard stops with an error box");
            // Only the first bad part is reported, because the wizard gets no further: with day
            // "x" and month "y" the warning names the day alone.
            return;
        }
    }
    // Three integers can still form no date, such as day 31 of month 2. No single part is wrong
    // then, so the warning is placed at the year.
    try {
        if (!ReleaseDate(fields))
            sink.Add("release-date", "", offsetOf("Program_Release_Year"),
                     "year " + Quoted(fields.ReleaseYear) + ", month " + Quoted(fields.ReleaseMonth) + ", day " +
                         Quoted(fields.ReleaseDay) + " is no calendar date: the wizard shows no release date");
    } catch (const NotAnIntegerError&) {
        // Reported above: every part was checked with the same reader.
    }
}

void CheckUtf8(const PadFieldValues& fields, std::string_view infoElement, const ElementOffset& offsetOf,
               WarningSink& sink)
{
    for (const NamedValue& value : ReadValues(fields)) {
        // InfoUrl taken from Company_WebSite_URL is warned about there.
        if (std::string_view(value.Element) == "Application_Info_URL" && infoElement != value.Element) continue;
        // Pure ASCII is valid UTF-8 and passes. A lone byte E9 followed by a letter, an accented e
        // in Windows-1252, does not. Each value is judged by itself, so one file can give several
        // of these warnings.
        if (IsValidUtf8(*value.Value)) continue;
        sink.Add("not-utf8", value.Element, offsetOf(value.Element),
                 "the value is not valid UTF-8: the wizard shows it read as Windows-1252, " + Quoted(*value.Value));
    }
}

}  // namespace

// Runs every check even after an essential value was found missing, so one run shows the author
// all the warnings. offsetOf is called for elements the file may lack, so it has to answer
// NoOffset for them rather than fail.
void CheckValues(const PadFieldValues& fields, std::string_view infoElement, const ElementOffset& offsetOf,
                 WarningSink& sink)
{
    if (fields.ProgramVersion.empty())
        sink.Add("essential-missing", "Program_Version", offsetOf("Program_Version"),
                 "no value for <Program_Version>: the wizard reports that the PAD file lacks essential information");
    if (fields.DownloadUrl.empty())
        sink.Add(
            "essential-missing", "Primary_Download_URL", offsetOf("Primary_Download_URL"),
            "no value for <Primary_Download_URL>: the wizard reports that the PAD file lacks essential information");
    const std::size_t download = offsetOf("Primary_Download_URL");
    CheckDownloadAddress(fields, download, sink);
    CheckUpdateFileName(fields, download, sink);
    // infoElement makes the warnings about InfoUrl point at the element the address was really
    // taken from, Company_WebSite_URL when the fallback was used.
    CheckInfoAddress(fields, std::string(infoElement), offsetOf(infoElement), sink);
    CheckEntities(fields.DownloadUrl, "Primary_Download_URL", download, sink);
    CheckEntities(fields.InfoUrl, std::string(infoElement), offsetOf(infoElement), sink);
    CheckSupportEmail(fields, offsetOf("Support_Email"), sink);
    CheckSize(fields, offsetOf("File_Size_K"), sink);
    // Takes offsetOf itself instead of an offset, since which element is at fault is known only
    // inside the check.
    CheckReleaseDate(fields, offsetOf, sink);
    CheckUtf8(fields, infoElement, offsetOf, sink);
}

}  // namespace quilvern
