#pragma once
// Survey and team names become folder and file names, and the file names a team or survey
// file gives are joined to folder paths and copied: only a name that stays one entry of the
// folder it is joined to is used.

#include <string>
#include <string_view>

namespace qv {

inline constexpr size_t kMaxSurveyNameChars = 127;

// A name usable as one folder entry: not empty, at most 127 characters, no "\" or "/", not
// "." or "..", no leading or trailing dot or blank, no control character.
bool isUsableName(std::string_view name);

// Why a name is not usable as one folder entry, as the operator is told it: "<noun> Name
// Begins With A Dot" (a file name chosen in a browser is a "File", a name typed for a new team
// or survey a "Team" or "Survey"); empty for a usable name.
std::string unusableNameReason(std::string_view name, std::string_view noun = "File");

// The name when usable, else empty (a file name read from a file that is not one entry of
// its folder names no file).
std::string usableNameOrEmpty(std::string_view name);

}  // namespace qv
