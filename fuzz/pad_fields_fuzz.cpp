// Tag search, the last-part routine and the PAD fields on arbitrary bytes.
// The input is the PAD text; its first bytes also choose a search tag pair
// and a character, so that tags found in the text itself get exercised.
#include "pad/pad_fields.h"
#include "pad/tag_value.h"
#include "pad/update_file_name.h"
#include "text/integer_text.h"
#include "text/text_routines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quilvern;

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

bool IsTrimmed(std::string_view value)
{
    return value.empty() ||
           (static_cast<unsigned char>(value.front()) > 32 && static_cast<unsigned char>(value.back()) > 32);
}

// The tag search as defined: lower-cased copies, byte search, empty tags absent.
std::string ReferenceTagValue(std::string_view text, std::string_view openTag, std::string_view closeTag)
{
    if (openTag.empty() || closeTag.empty()) return {};
    const std::string lowerText = LowerCaseAscii(text);
    const auto open = lowerText.find(LowerCaseAscii(openTag));
    if (open == std::string::npos) return {};
    const std::string_view rest = text.substr(open + openTag.size());
    const auto close = LowerCaseAscii(rest).find(LowerCaseAscii(closeTag));
    if (close == std::string::npos) return {};
    return std::string(TrimControl(rest.substr(0, close)));
}

void CheckTagValue(std::string_view text, std::string_view openTag, std::string_view closeTag)
{
    const std::string_view value = ExtractTagValue(text, openTag, closeTag);
    Check(value == ReferenceTagValue(text, openTag, closeTag));
    Check(IsTrimmed(value));
    Check(value.empty() || text.find(value) != std::string_view::npos);
    // A view into the text, not a copy.
    Check(value.empty() || (value.data() >= text.data() && value.data() + value.size() <= text.data() + text.size()));
}

void CheckTextAfterLast(std::string_view text, char character)
{
    const std::string part = TextAfterLast(text, character);
    Check(part.size() <= text.size());
    Check(text.substr(text.size() - part.size()) == part);
    Check(part.find(character) == std::string::npos);
    if (part.size() < text.size())
        Check(text[text.size() - part.size() - 1] == character);
    else
        Check(text.find(character) == std::string_view::npos);
}

void CheckPadFields(std::string_view text)
{
    const PadFieldValues fields = ExtractPadFields(text);
    for (const std::string_view* value :
         {&fields.ProgramVersion, &fields.DownloadUrl, &fields.InfoUrl, &fields.CompanyUrl, &fields.SupportEmail,
          &fields.ReleaseYear, &fields.ReleaseMonth, &fields.ReleaseDay, &fields.FileSizeK, &fields.ChangeInfo}) {
        Check(IsTrimmed(*value));
    }
    // The one pass over the text finds what a search per element finds.
    for (const PadElement& element : PadElements) {
        const std::string name = element.Name;
        if (name == "Application_Info_URL") continue;  // falls back, below
        Check(fields.*element.Field == ExtractTagValue(text, "<" + name + ">", "</" + name + ">"));
    }
    const std::string_view infoUrl = ExtractTagValue(text, "<Application_Info_URL>", "</Application_Info_URL>");
    Check(fields.InfoUrl == (infoUrl.empty() ? fields.CompanyUrl : infoUrl));
    const std::string& name = fields.UpdateFileName;
    Check(name == UpdateFileNameOf(fields.DownloadUrl));
    Check(name.size() <= fields.DownloadUrl.size());
    if (fields.DownloadUrl.find('%') == std::string::npos) {
        // Without escapes the name is the end of the address before its query.
        const std::string_view beforeQuery =
            std::string_view(fields.DownloadUrl).substr(0, fields.DownloadUrl.find_first_of("?#"));
        Check(name.find_first_of("/?#") == std::string::npos && beforeQuery.ends_with(name));
    }

    try {
        if (const auto date = ReleaseDate(fields)) {
            Check(date->Year >= 1 && date->Year <= 9999 && date->Month >= 1 && date->Month <= 12);
            Check(date->Day >= 1 && date->Day <= 31);
            Check(ParseInteger(fields.ReleaseYear) == date->Year && ParseInteger(fields.ReleaseMonth) == date->Month &&
                  ParseInteger(fields.ReleaseDay) == date->Day);
        }
    } catch (const NotAnIntegerError&) {
        // A bad release date text is reported by the caller's error box.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckPadFields(text);

    if (size >= 2) {
        const std::size_t openLength = std::min<std::size_t>(data[0] % 24, size - 1);
        const std::string_view openTag = text.substr(1, openLength);
        const std::string_view afterOpen = text.substr(1 + openLength);
        const std::size_t closeLength =
            afterOpen.empty()
                ? 0
                : std::min<std::size_t>(static_cast<unsigned char>(afterOpen[0]) % 24, afterOpen.size() - 1);
        const std::string_view closeTag = afterOpen.empty() ? std::string_view() : afterOpen.substr(1, closeLength);
        CheckTagValue(text, openTag, closeTag);
        CheckTagValue(text.substr(1), openTag, openTag);
    }
    CheckTextAfterLast(text, size ? static_cast<char>(data[0]) : '/');
    CheckTextAfterLast(text, '/');
    return 0;
}
