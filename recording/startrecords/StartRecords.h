#pragma once
// The records the recorder makes itself for the own-format files: the navigation offsets in
// force, the array information copy and the bathymetric processing parameters. Each builder
// returns a whole message (header and body), or null when the memory cannot be had.

#include <array>
#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "navigation/settings/NavSettings.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

inline constexpr uint16_t kNavOffsetsMessageType = 181;
inline constexpr uint32_t kNavOffsetsBodySize = kNavOffsetCount * sizeof(float);  // 64

// Version 16, session 0, command type 2, subsystem and channel 0, sequence the low byte of
// playListIndex; the body the 16 active offsets in their order.
[[nodiscard]] SonarMessagePtr buildNavOffsetsMessage(const std::array<float, kNavOffsetCount>& offsets,
                                                     int32_t playListIndex);

// A copy of the stored ArrayInfoMessage with session 0, command type 2, sequence the low byte
// of playListIndex and reserved 0.
[[nodiscard]] SonarMessagePtr buildArrayInformationRecord(const SonarMessage& stored, int32_t playListIndex);

// The BathyParametersRecordMessage (3041), 92 bytes: version 16, session 1, command type 0,
// the fields of the block copied as the record lays them out.
[[nodiscard]] SonarMessagePtr buildBathyParametersRecord(const ProcessingParameterBlock& block);

}  // namespace qv
