// The check tool's scan and report on arbitrary bytes: the input is the PAD
// text; its first byte also chooses an installed version to compare with
// (none, or one cut from the text). Whatever the text, the JSON reads back
// with the values the wizard shows, and the text report holds no control
// character but its line breaks, nothing a terminal could obey.
#include "padcheck/pad_report.h"
#include "padcheck/read_values.h"
#include "padcheck/report_format.h"
#include "text/display_text.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace quilvern;

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// No C0 control but "\n", no DEL, no C1 control in either form, valid UTF-8.
void CheckTerminalSafe(std::string_view text)
{
    Check(IsValidUtf8(text));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        Check((byte >= 0x20 || byte == '\n') && byte != 0x7F);
        Check(!(byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0));
    }
}

void CheckJson(const std::string& dumped, const PadReport& report)
{
    // Only a line break may stand raw in it; strings escape the rest.
    CheckTerminalSafe(dumped);
    const auto json = nlohmann::json::parse(dumped, nullptr, false);
    Check(!json.is_discarded());
    Check(json["status"] == report.Status);
    Check(json["source"] == DisplayUtf8(report.Source));
    if (report.Status == PadUnreadable) return;
    for (const NamedValue& value : ReadValues(report.Fields)) {
        if (std::string_view(value.Element) == "Application_Info_URL" && report.InfoUrlFrom == "Company_WebSite_URL")
            Check(json["values"][value.Element] == "");
        else
            Check(json["values"][value.Element] == DisplayUtf8(*value.Value));
    }
    Check(json["warnings"].size() == report.Found.size());
    if (report.Installed) Check(json["comparison"]["newer"].is_null() == !report.Verdict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> installed;
    if (size > 0 && data[0] % 3 != 0) installed = std::string(text.substr(1, data[0] % 17));
    // The source's name is outside text too: a slice of the input.
    const std::string source(text.substr(size / 2, std::min<std::size_t>(size / 2, 24)));

    const PadReport report = CheckPadText(source, std::string(text), installed);
    CheckTerminalSafe(FormatText(report));
    CheckJson(FormatJson(report), report);

    const PadReport unreadable = UnreadablePad(source, std::string(text.substr(0, 64)));
    CheckTerminalSafe(FormatText(unreadable));
    CheckJson(FormatJson(unreadable), unreadable);
    return 0;
}
