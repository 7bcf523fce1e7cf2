#pragma once
// Names the operator types (record file names, team and survey names) must not hold some
// characters: every character of a given list is removed as it is typed and the operator is
// told which. One routine serves every such box, with its own list and the noun its message
// names ("Filename", "name").

#include <string>
#include <string_view>

namespace qv {

struct CleanedText {
    std::string text;   // the text without the illegal characters, otherwise unchanged
    std::string found;  // each kind removed once, as " %c ", in the order of the list
    int removed = 0;    // characters removed in all
};

// Removes every character of `illegal` from `text`; the kinds are listed in the order of
// `illegal`.
CleanedText removeIllegalCharacters(std::string_view text, std::string_view illegal);

// The message for what was removed: "Illegal Character in <noun>: " and the list when one
// character was removed, "Illegal Characters in <noun>: \n" and the list when more were;
// empty when nothing was.
std::string illegalCharactersMessage(const CleanedText& cleaned, std::string_view noun);

// Cleans the text and, when anything was removed, shows the message in the "Input Error" box
// (error icon). Returns the cleaned text.
std::string filterIllegalCharacters(std::string_view text, std::string_view illegal, std::string_view noun);

}  // namespace qv
