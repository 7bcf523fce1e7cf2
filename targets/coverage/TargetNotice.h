#pragma once
// The TargetNoticeMessage that tells the coverage client of a saved target: 696 bytes,
// type 1263, session 31, subsystem 240, sequence the low byte of the target number; the
// body carries the sequence and target numbers, the position and its units code, the tag,
// the remarks and the path of the saved file.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv::glimmark {

class target;

// Body offsets.
namespace notice_offset {
inline constexpr size_t kSequenceNumber = 0;
inline constexpr size_t kTargetNumber = 4;
inline constexpr size_t kResaveCount = 8;
inline constexpr size_t kTargetX = 16;
inline constexpr size_t kTargetY = 24;
inline constexpr size_t kUnits = 32;
inline constexpr size_t kTagIndex = 35;
inline constexpr size_t kRemarks = 40;
inline constexpr size_t kPath = 168;
}  // namespace notice_offset

// Null when the memory cannot be had. A target whose position was never worked out is
// announced with units code 0 (no position) and a zero position.
SonarMessagePtr buildTargetNotice(const target& t, int32_t sequenceNumber);

}  // namespace qv::glimmark
