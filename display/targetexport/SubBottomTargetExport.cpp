/*
 * Turns a click in the sub-bottom picture into a run of ring traces and hands it on for sending.
 * The selection yields ring indexes and a count; the sending function fills the start message from
 * the clicked trace and the view state, then supplies a callback that looks up each ping by index.
 * Pings point into the ring instead of copying it, so the engine must not change until sending is
 * done.
 */
#include "display/targetexport/SubBottomTargetExport.h"

#include <algorithm>
#include <cmath>

#include "common/numeric/SaturatingInt.h"
#include "display/targetexport/TargetSender.h"
#include "display/targetexport/WaterfallTargetExport.h"
#include "display/views/SubBottomEngine.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

constexpr int kRing = SubBottomEngine::kRingSize;

// The % operator keeps the sign of the left side, so a plain remainder could be negative: mod(-3,
// 10) is 7.
int mod(int a, int m) {
    return ((a % m) + m) % m;
}

}  // namespace

std::optional<SubBottomTargetSelection> selectSubBottomTarget(const SubBottomEngine& engine, int x,
                                                              int window) {
    const int c = engine.columnAt(x);
    const int dataWidth = engine.imageWidth();
    if (c < 0 || c >= dataWidth) return std::nullopt;
    const int clicked = engine.columnRecord(c);
    if (!engine.ringColumn(clicked)) return std::nullopt;
    // Half of N goes to each side by integer division: a window of 200 reaches 100 columns each
    // way, and an image 150 wide gives N = 149 and 74 each way.
    const int N = dataWidth < window ? dataWidth - 1 : window;
    // Columns count from the right: the older end lies to the left (larger c).
    int older = std::min(c + N / 2, dataWidth - 1);
    // Both ends are held inside the picture and then walk towards c. The clicked column is known
    // to show a trace, so each walk stops there at the latest.
    int newer = std::max(c - N / 2, 0);
    while (older > c && !engine.ringColumn(engine.columnRecord(older))) --older;
    while (newer < c && !engine.ringColumn(engine.columnRecord(newer))) ++newer;
    const int first = engine.columnRecord(older);
    const int last = engine.columnRecord(newer);
    // The count is the distance from first to last, so the trace at last is not itself included.
    // The modulo handles a wrap: in a ring of 1000, first 990 and last 10 give 20.
    return SubBottomTargetSelection{clicked, first, static_cast<uint32_t>(mod(last - first, kRing))};
}

void sendSubBottomTarget(const SubBottomEngine& engine, int x, int y,
                         const TargetExportServices& services) {
    // Settings and send are required; navigation and storage may be left empty, and their fields
    // then keep the defaults.
    if (!services.settings || !services.send) return;
    const TargetExportSettings t = services.settings();
    if (!t.logging || t.window < kTargetWindowMin || t.window > kTargetWindowMax) return;
    const std::optional<SubBottomTargetSelection> sel = selectSubBottomTarget(engine, x, t.window);
    if (!sel) return;
    // The selection exists only if this column holds a trace, so the pointer is not null.
    const SubBottomColumn& clicked = *engine.ringColumn(sel->clicked);
    const SubBottomViewState& s = engine.state();

    const SonarMessageHeader base = targetMessageHeader(0, 0);
    TargetStartFields f;
    f.pingCount = sel->count;
    f.pingNumber = clicked.pingNumber();
    // The sample of the clicked trace under the cursor row.
    const double sample =
        static_cast<double>(engine.firstSample(clicked)) + std::max(y, 0) / zoomFactor(s.zoom);
    // With first sample 100, row 50 and a zoom factor of 2 the result is 100 + 25 = 125. A row
    // above the picture counts as row 0.
    f.sampleIndex = std::clamp(saturatingInt<int32_t>(sample), 0, saturatingInt<int32_t>(clicked.sampleCount));
    f.zoom = s.zoom;
    f.soundSpeed = saturatingInt<int32_t>(s.soundSpeed);
    f.systemType = systemTypeNumber(s.systemType);
    f.subBottom = true;
    f.layback = clicked.header.layback;
    if (services.navigation) f.navigation = services.navigation();
    f.palette = &engine.palette().image;
    if (services.storage) f.fileText = targetFileText(services.storage());
    SonarMessagePtr start = buildTargetStart(base, f);
    if (!start) {
        platform::MessageBoxService::instance().fatalExit("Memory Allocation Error",
                                                          "Out of Memory", -904);
        return;
    }
    auto ping = [&](uint32_t k) -> std::optional<TargetPing> {
        const SubBottomColumn* c = engine.ringColumn(mod(sel->first + static_cast<int>(k), kRing));
        if (!c || !c->samples) return std::nullopt;
        TargetPing p;
        p.header = &c->header;
        p.values = {c->samples.get(), c->sampleCount};
        // A negative bottom sample is sent as 0.
        p.bottomSample = std::max(c->bottomSample, 0);
        return p;
    };
    sendTargetMessages(base, std::move(start), sel->count, ping, PingFailure::EndsSending,
                       services.send);
}

}  // namespace qv
