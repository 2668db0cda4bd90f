// Every document that lists the exit statuses lists each code of the
// enumeration, with its meaning, and no other.
#include "app/usage_text.h"
#include "exit_code_printer.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

using namespace quilvern;

namespace {

struct Listed {
    std::optional<int> Code;  // the wizard's own code, where a document gives it beside the status
    std::string Meaning;
};
// Each listed process status with what the document says of it.
using Listing = std::map<int, Listed>;

// One line of words: runs of blanks become one space, man-page escapes
// their characters, and the case goes, so that wrapping and markup do not
// count.
std::string Normalised(std::string text)
{
    static const std::pair<std::string, std::string> escapes[] = {
        {"\\-", "-"}, {"\\(aq", "'"}, {"\\(em", "-"}, {"\\e", "\\"}, {"\\&", ""}};
    for (const auto& [escape, character] : escapes) {
        for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at + character.size()))
            text.replace(at, escape.size(), character);
    }
    std::string words;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines after the one that starts with `heading`, up to the next line
// that starts with `next` (to the end when it is "").
std::vector<std::string> Section(const std::string& text, const std::string& heading, const std::string& next)
{
    const auto lines = Lines(text);
    auto begin = std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(heading); });
    if (begin == lines.end()) return {};
    ++begin;
    const auto end = next.empty()
                         ? lines.end()
                         : std::find_if(begin, lines.end(), [&](const auto& line) { return line.starts_with(next); });
    return {begin, end};
}

// --help: "  254  meaning", continued on lines indented to the meaning's
// column, up to the blank line after "Exit status:".
Listing FromHelp(const std::string& text)
{
    Listing listing;
    const std::regex entry(R"(^  (\d+) +(.*)$)");
    Listed* last = nullptr;
    for (const auto& line : Section(text, "Exit status:", "")) {
        if (line.empty()) break;
        std::smatch match;
        if (std::regex_match(line, match, entry)) {
            last = &listing[std::stoi(match[1])];
            last->Meaning = match[2];
        } else if (last != nullptr && line.starts_with("       ")) {
            last->Meaning += " " + line;
        }
    }
    return listing;
}

// A Markdown table: `statusColumn` holds the status, the last column the
// meaning, and `codeColumn` (when there is one) the wizard's own code.
Listing FromTable(const std::vector<std::string>& lines, int statusColumn, std::optional<int> codeColumn)
{
    Listing listing;
    for (const auto& line : lines) {
        if (!line.starts_with("|")) continue;
        std::vector<std::string> cells;
        std::istringstream in(line.substr(1));
        for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
        const std::regex number(R"(\s*(-?\d+)\s*)");
        std::smatch match;
        if (static_cast<int>(cells.size()) <= statusColumn || !std::regex_match(cells[statusColumn], match, number))
            continue;  // the head and its rule
        Listed& listed = listing[std::stoi(match[1])];
        listed.Meaning = cells.back();
        if (codeColumn && std::regex_match(cells[*codeColumn], match, number)) listed.Code = std::stoi(match[1]);
    }
    return listing;
}

// The manual page: ".TP", ".B 254", then the meaning up to the next ".TP".
Listing FromManPage(const std::string& text)
{
    Listing listing;
    const std::regex tag(R"(^\.B (\d+)$)");
    Listed* last = nullptr;
    for (const auto& line : Section(text, ".SH EXIT STATUS", ".SH ")) {
        std::smatch match;
        if (std::regex_match(line, match, tag)) {
            last = &listing[std::stoi(match[1])];
        } else if (line == ".TP") {
            last = nullptr;
        } else if (last != nullptr) {
            // A font macro's words count as words.
            const std::string words = line.starts_with(".") ? line.substr(std::min(line.find(' '), line.size())) : line;
            last->Meaning += " " + words;
        }
    }
    return listing;
}

std::string SourceFile(const std::string& name)
{
    return ReadWholeFile(std::string(QUILVERN_SOURCE_DIR) + "/" + name);
}

TEST(ExitCodeDocuments, EachListsEveryCodeWithItsMeaning)
{
    const struct {
        const char* name;
        std::function<Listing()> listing;
    } documents[] = {
        {"--help", [] { return FromHelp(UsageText()); }},
        {"README.md", [] { return FromTable(Section(SourceFile("README.md"), "## Exit codes", "## "), 1, 0); }},
        {"man/quilvern.1", [] { return FromManPage(SourceFile("man/quilvern.1")); }},
        {"docs/authors.md",
         [] {
             return FromTable(Section(SourceFile("docs/authors.md"), "## Calling it silently from your program", "## "),
                              0, std::nullopt);
         }},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.name);
        Listing listing = document.listing();
        for (const auto& [code, meaning, helpLines] : ExitCodeMeanings) {
            SCOPED_TRACE(::testing::PrintToString(code));
            const auto listed = listing.find(ProcessStatus(code));
            if (listed == listing.end()) {
                ADD_FAILURE() << "status " << ProcessStatus(code) << " (" << meaning << ") is not listed";
                continue;
            }
            EXPECT_TRUE(Normalised(listed->second.Meaning).find(Normalised(meaning)) != std::string::npos)
                << "status " << ProcessStatus(code) << " is listed as \"" << Normalised(listed->second.Meaning)
                << "\", not as \"" << meaning << "\"";
            if (listed->second.Code) {
                EXPECT_EQ(*listed->second.Code, static_cast<int>(code)) << "the wizard's own code";
            }
            listing.erase(listed);
        }
        for (const auto& [status, listed] : listing)
            ADD_FAILURE() << "status " << status << " (" << Normalised(listed.Meaning)
                          << ") is no exit code of the wizard";
    }
}

}  // namespace
