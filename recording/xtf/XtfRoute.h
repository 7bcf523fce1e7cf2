#pragma once
// Which XTF kind takes what the display processing marked on the displayBus: a completed
// side-scan pair of a paired display channel goes to the kind of the model's side-scan writer
// for its subsystem, a single-channel display trace to ".xtf" (channel 0) or "A.xtf" (any other
// channel) on the models that write sub-bottom traces. Only kinds being recorded are routed
// (kinds without a file are not even tried, "A.xtf" included).
//
// It runs on the recorder's own thread (the writer half of the recorder, from the marked
// messages its queue took from the displayBus in the bus's order), so the XTF records of a ping go into
// the set in the same batch as the ping's own-format and SEG-Y records. The pair's port side
// is kept (copied) until its starboard side (the same subsystem and ping) completes the
// record, whatever marked message comes between them.

#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "recording/processor/RecordRouter.h"

namespace qv {

class XtfNeighbours;

class XtfRoute final : public MarkedRecordRouter {
public:
    // The neighbours must outlive the route.
    explicit XtfRoute(const XtfNeighbours& neighbours) : neighbours_(neighbours) {}

    bool route(const SonarMessage& message, int32_t mark, uint32_t recordingKinds, RoutePlan& plan) override;
    void recordingIdle() override { port_.reset(); }

private:
    const XtfNeighbours& neighbours_;
    // The port side of the pair being routed; kept after the pair is complete until the next
    // port side, as the plan's records point into it. Its kind, -1 once the pair was routed.
    SonarMessagePtr port_;
    int portKind_ = -1;
};

}  // namespace qv
