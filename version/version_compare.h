#pragma once
// Deciding whether the PAD version is newer than the installed one: tokens
// compared left to right, as numbers where both are numbers and as padded
// text otherwise.
#include <functional>
#include <string>
#include <string_view>

namespace quilvern {

// Cuts the next token off the front of rest; true when a non-empty token was
// found. Delimiters: space, double quote, "(", ")", ",", ".", ":" and ";".
bool NextVersionToken(std::string& rest, std::string& token);

// The same cut on a view: rest is advanced and token views into the text
// rest viewed, so walking a whole text takes time in proportion to its length.
bool NextVersionToken(std::string_view& rest, std::string_view& token);

// One token pair the comparison looks at: a token of the PAD version and the
// installed token at the same place (empty once the installed version has
// no more tokens).
struct VersionStep {
    std::string_view PadToken;
    std::string_view InstalledToken;
    bool SameText = false;   // the tokens are the same bytes
    bool AsNumbers = false;  // otherwise: both read as numbers, else compared as padded text
    int Order = 0;           // positive: the PAD token is greater; negative: smaller; zero: equal
};

// The comparison token by token, left to right, until a pair decides:
// calls onStep (when given) for each pair looked at and returns whether pad
// is newer. Texts equal once trimmed are never newer, and have no pairs.
bool CompareVersions(std::string_view installed, std::string_view pad,
                     const std::function<void(const VersionStep&)>& onStep = {});

// True when pad is newer than installed; neither text is changed.
bool IsNewerVersion(const std::string& installed, const std::string& pad);

}  // namespace quilvern
