#pragma once
// The two long status lines of the main frame, built from scratch on every status update:
// each reading is formatted into an item (with its "NA" rules), and the system type and the
// latest ping's position kind choose the layout that joins them (line A for the second bar,
// line B for the main bar).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/app/SystemType.h"
#include "display/document/LatestValues.h"
#include "navigation/network/TarvikSentences.h"

namespace qv {

// What the cursor readout of the document's waterfall views holds.
struct CursorReadout {
    bool sideScanView = false;  // a side-scan waterfall filled it: ping number only
    uint32_t ping = 0;
    float depth = 0;
    int32_t x = 0;
    int32_t y = 0;
    int kind = 0;
};

// The team edition's survey units.
struct SurveyUnits {
    int depthUnits = 0;  // 0 metres, 1 feet, 2 yards
    int speedUnits = 0;  // 0 knots, 1 miles per hour, 2 metres per second, 3 kilometres per hour
};

struct StatusInputs {
    SystemType systemType{};
    LatestValues latest;
    SubBottomTransmitValues subBottom;
    // The last ping numbers of the sub-bottom and the three side-scan subsystems.
    uint32_t pingSB = 0, pingSSL = 0, pingSSH = 0, pingSSV = 0;
    int64_t freeBytes = -1;  // negative: the record folder was not found; 0: the disk is full
    // The record folder in force when a topside peer chose it (empty otherwise): the operator
    // sees where a peer moved the recording.
    std::string peerRecordDir;
    // The folder a topside peer chose that a recording could not be opened in, while it is made
    // in the folder in force before (empty otherwise).
    std::string peerRecordDirFailed;
    // The disk is behind the recording now, and the pings this recording left out because
    // it was, and while behind how far (StorageStatus::recordBehind, recordLagMs, recordLagBytes,
    // pingsNotRecordedBehind).
    bool recordBehind = false;
    int64_t recordLagMs = 0;
    uint64_t recordLagBytes = 0;
    uint64_t pingsNotRecordedBehind = 0;
    // The latest survey status sentence; none before the first one arrived.
    std::shared_ptr<const TarvikKQSSS> survey;
    int32_t markNumber = 0;
    int32_t pressureSource = 0;
    float arrayOffset = 0;
    float pressureSensorOffset = 0;
    bool bathymetric = false;  // the application's bathymetry frequency is not 0
    // A transmitter the Power pane judges is on: the power item then gives the latest ping's
    // level, else "Power: OFF" as the pane says (a level left from before the switch-off, or
    // of a played ping, is no transmitter's).
    bool transmitting = true;
    std::optional<SurveyUnits> team;
    // None: no waterfall view, the cursor item is empty.
    std::optional<CursorReadout> cursor;
};

struct StatusLines {
    std::string lineA;
    std::string lineB;
};

// The layout number of a system type for a position kind (0..15; 7 and above 15 clear both
// lines).
int statusLayout(SystemType systemType, int positionKind);

StatusLines composeStatusLines(const StatusInputs& in);

}  // namespace qv
