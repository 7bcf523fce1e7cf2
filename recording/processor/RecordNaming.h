#pragma once
// Base names of record file sets: a folder and a name to which each output kind appends its
// ending. Names are Windows text as the system writes them; they become native paths only
// when a file is opened.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/RecordFileName.h"

namespace qv::naming {

// Names made by the counter rules are cut at this many characters.
inline constexpr size_t kMaxCounterNameChars = 255;

// "YYYYMMDDhhmmss" of the given UTC seconds; 1970-01-02 00:00:00 when they cannot be
// converted to a calendar time.
std::string dateTimeStamp(int64_t utcSeconds);
// The first of "<stem><ending>", "<stem>001<ending>" ... "<stem>999<ending>" (Windows names)
// that no file has: a name is taken when it can be opened for reading. Empty when all are.
std::string firstFreeNumberedName(const std::string& stem, std::string_view ending);

// The two-digit dash counter: "Line-07" -> "Line-08", "Line-99" -> "Line-99-01",
// "Line" -> "Line-01"; names of three characters or fewer get "-01".
std::string dashIncrement(std::string_view name);

// The next base of an operator's name during a recording: a three- or four-digit counter
// after the last '.' counts up below 1000, anything else gets ".001".
std::string nextCounterName(std::string_view base);

// The replacement of a base whose file already exists: the dash counter with dashNaming,
// else a three-digit counter after the last '.' counts up below 1000, anything else gets
// ".001".
std::string nextTakenName(std::string_view base, bool dashNaming);

// The name taken from a played file: the play-list entry up to its last '.', with every
// "Stave" removed.
std::string matchedName(std::string_view playListEntry);

// Names that come from outside: naming::isPlainRecordName and naming::plainRecordName
// (core/settings/RecordFileName.h).

// "dir\name", or the name alone when dir is empty.
std::string joinBase(std::string_view dir, std::string_view name, std::string_view separator = "\\");

}  // namespace qv::naming
