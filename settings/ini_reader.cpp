#include "settings/ini_reader.h"

#include "text/text_routines.h"

namespace quilvern {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerCaseAscii(a[i]) != LowerCaseAscii(b[i])) return false;
    }
    return true;
}

// Only a matching pair counts: a value such as "abc' keeps both marks.
std::string_view WithoutSurroundingQuotes(std::string_view value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Splits the text into lines without copying. A lone CR ends a line too, so
// a file written with old Mac line ends still reads line by line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : rest_(text) {}

    bool Next(std::string_view& line)
    {
        if (done_) return false;
        const auto end = rest_.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            line = rest_;
            done_ = true;
            return true;
        }
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key)
{
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());

    // Keys before the first section header belong to no section.
    bool inSection = false;
    LineCursor lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        line = TrimControl(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // A header without "]" still starts a section, so that keys after
            // it are not taken for keys of the section before.
            auto name = line.substr(1);
            name = name.substr(0, name.find(']'));
            inSection = EqualsIgnoringCase(TrimControl(name), section);
            continue;
        }
        if (!inSection) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!EqualsIgnoringCase(TrimControl(line.substr(0, equals)), key)) continue;

        auto value = WithoutSurroundingQuotes(TrimControl(line.substr(equals + 1)));
        return std::string(value.substr(0, MaxSettingLength));
    }
    return std::nullopt;
}

}  // namespace quilvern
