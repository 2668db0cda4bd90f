// The INI reader over arbitrary text with an arbitrary section and key, and
// the option matcher over arbitrary parameters. Input: section NUL key NUL
// text; missing parts fall back to the wizard's own section and key.
#include "settings/command_line.h"
#include "settings/ini_reader.h"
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

std::string_view TakePart(std::string_view& rest, std::string_view fallback)
{
    const auto end = rest.find('\0');
    if (end == std::string_view::npos) return fallback;
    const auto part = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return part;
}

void CheckIniReader(std::string_view text, std::string_view section, std::string_view key, std::string_view tail)
{
    const auto value = FindIniValue(text, section, key);
    // Names compare without regard to the case of A to Z.
    Check(FindIniValue(text, LowerCaseAscii(section), LowerCaseAscii(key)) == value);
    if (!value) return;
    Check(value->size() <= MaxSettingLength);
    Check(value->find_first_of("\r\n") == std::string::npos);
    // The first occurrence wins, and a line never reaches past its end:
    // whatever follows on later lines cannot change a value once found.
    std::string longer(text);
    longer += '\n';
    longer += tail;
    Check(FindIniValue(longer, section, key) == value);
}

void CheckOption(std::string_view parameter)
{
    const auto option = MatchOption(parameter);
    const std::string head = LowerCaseAscii(parameter.substr(0, 3));
    const bool valueOption = head == "-f:" || head == "-a:" || head == "-v:" || head == "-p:" || head == "-r:";
    const bool silent = !valueOption && head.starts_with("-s");
    Check(option.has_value() == (valueOption || silent));
    if (!option) return;
    Check((option->Kind == OptionKind::Silent) == silent);
    if (valueOption) Check(option->Value == parameter.substr(3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view rest = input;
    const auto section = TakePart(rest, "Quilvern");
    const auto key = TakePart(rest, "AppName");
    CheckIniReader(rest, section, key, input);

    CheckOption(input);
    CheckOption(section);
    CheckOption(key);
    // Each line of the text as a command-line parameter.
    for (std::string_view lines = rest; !lines.empty();) {
        const auto end = lines.find('\n');
        CheckOption(lines.substr(0, end));
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    return 0;
}
