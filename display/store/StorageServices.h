#pragma once
// What display processing needs of the recording, playback and hard-copy subsystem, as small
// interfaces that subsystem implements: the printer, image-capture and navigation-file queues
// with their ownership rules (the recording/playback state is core/settings' StorageAccess).
// The records handed over are defined here because they carry display records.

#include <cstdint>
#include <memory>

#include "common/messages/SonarDataHeader.h"
#include "display/store/DisplayMessage.h"
#include "core/settings/StorageAccess.h"

namespace qv {

// One processed ping for the printer or image capture: a single trace (kind 1) or the two
// sides of a side-scan pair (kind 3, side 0 first). Destroying the record frees the second
// copy, then the first (members go in reverse order of declaration).
struct HardCopyLineRecord {
    static constexpr int32_t kSingleChannel = 1;
    static constexpr int32_t kSideScanPair = 3;

    int32_t Kind = kSingleChannel;
    std::unique_ptr<DisplayMessage> First;
    std::unique_ptr<DisplayMessage> Second;  // null for kind 1
};

// The printer's and the image capture's queue. The queue owns the item from the call on:
// when it cannot queue it, it frees the item and both copies and returns kRefused.
class HardCopySink {
public:
    static constexpr int kQueued = 0;
    static constexpr int kRefused = -1;
    virtual ~HardCopySink() = default;
    // wait: retry while the queue is full, as far as the queue's own policy allows.
    virtual int queueLine(std::unique_ptr<HardCopyLineRecord> item, bool wait) = 0;
};

// One navigation-file line's worth of data: the ping header, the display channel and one value.
struct NavFileRecord {
    SonarDataHeader header{};
    int32_t displayChannel = 0;
    float value = 0;
};

// The navigation-file writer's queue. enqueue moves from the record only when it took it
// (result kTaken); otherwise the caller still holds it and frees it.
class NavFileSink {
public:
    static constexpr int kTaken = 0;
    static constexpr int kNotTaken = 1;
    virtual ~NavFileSink() = default;
    virtual int enqueue(std::unique_ptr<NavFileRecord>&& record) = 0;
};

}  // namespace qv
