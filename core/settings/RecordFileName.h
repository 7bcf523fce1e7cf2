#pragma once
// Record file names that come from outside the program (a peer's record command, a survey
// system's line name). The recorder appends such a name to the record folder and an output
// kind's ending to that, so a name must stay a name: it may not climb out of the folder, name
// another one, or carry bytes no file system keeps.
//
// Names are Windows text as the system writes them; they become native paths only when a file
// is opened.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::naming {

// The longest name the recorder can open with every ending it appends (the longest output
// kind's ending after the room the counter rules take when a name is taken or rolls): a
// file name holds at most NAME_MAX (255) bytes.
inline constexpr size_t kRecordNameCounterRoom = 6;  // "-99-01", ".001"
size_t longestRecordEnding();
size_t maxRecordNameBytes();

// False for a name that would change where the recorder writes: one holding a folder
// separator ('\' or '/'), "..", or a control character, and for a name too long to be opened
// with every ending (maxRecordNameBytes). Every other name (blanks, dots) is the peer's to
// choose.
bool isPlainRecordName(std::string_view name);

// Makes a name from outside into the name of a file inside the record folder, never a path:
// folder separators, drive colons and the other characters a Windows file name cannot hold,
// control characters and ".." are dropped, blanks and dots are trimmed at both ends, and the
// rest is cut to kMaxPlainNameChars. Empty when nothing is left (the caller then names the
// set by date and time).
inline constexpr size_t kMaxPlainNameChars = 64;
std::string plainRecordName(std::string_view name);

}  // namespace qv::naming
