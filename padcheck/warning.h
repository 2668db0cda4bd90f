#pragma once
// Findings of the PAD check: what the wizard will make of a spot in the
// author's file that the author probably did not mean.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilvern {

struct Warning {
    std::string Kind;      // stable name for pipelines, e.g. "tag-not-recognised"
    std::size_t Line = 0;  // 1-based line in the PAD text; 0 when no one line is meant
    std::string Element;   // the PAD element concerned, "" for the file as a whole
    std::string Message;   // for the author, UTF-8
};

using Warnings = std::vector<Warning>;

// Collects warnings about one text. Lines come from byte offsets, counted
// forward from the last answer, so that findings in rising order cost one
// pass. A file with thousands of alike faults gives the first few of each
// kind and element and then one line that counts the rest, so the report
// stays readable and its size bounded.
class WarningSink {
public:
    static constexpr std::size_t NoOffset = std::string_view::npos;
    static constexpr int KeptPerKind = 10;

    explicit WarningSink(std::string_view text) : text_(text) {}
    void Add(std::string kind, std::string element, std::size_t offset, std::string message);
    // The same, building the message only when it is kept: for findings
    // that may come by the hundred thousand.
    template <typename MakeMessage>
    void AddMade(const std::string& kind, const std::string& element, std::size_t offset, MakeMessage makeMessage)
    {
        if (Count(kind, element)) Keep(kind, element, offset, makeMessage());
    }
    Warnings Finish();

private:
    std::size_t LineAt(std::size_t offset);
    bool Count(const std::string& kind, const std::string& element);  // true: keep this one
    void Keep(std::string kind, std::string element, std::size_t offset, std::string message);

    std::string_view text_;
    std::size_t countedTo_ = 0;
    std::size_t line_ = 1;
    Warnings kept_;
    std::map<std::pair<std::string, std::string>, std::size_t> seen_;
};

}  // namespace quilvern
