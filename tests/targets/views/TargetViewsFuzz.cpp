// Any target a peer or a file can make: its record values and its pings' headers and samples
// from the bytes. The geometry, the main, bottom and recent views, moving the target point
// and confirming the bottom must neither read outside the samples nor convert a value out of
// range, whatever the numbers.
#include <cstdint>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "targets/geometry/TargetGeometry.h"
#include "targets/image/MainViewImage.h"
#include "targets/image/RecentViewImage.h"
#include "targets/views/BottomViewImage.h"
#include "targets/views/TargetEdits.h"

namespace {

// Takes values off the front of the input, which it does not own, and moves on by the bytes used.
// Once the input runs short the rest of a value is zero, so a take has no failure to handle: with
// 3 bytes left, an int32_t gets those 3 and a zero fourth byte, and later takes give 0.
class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    template <class T>
    T take() {
        T v{};
        const size_t k = std::min(sizeof v, n_);
        std::memcpy(&v, d_, k);
        d_ += k;
        n_ -= k;
        return v;
    }
    size_t left() const { return n_; }

private:
    const uint8_t* d_;
    size_t n_;
};

}  // namespace

// One run fills a record and its pings, builds the geometry and the three views, then clicks once.
// It compares no results; a failure shows as a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    using namespace qv::glimmark;
    Bytes in(data, size);
    target t;
    TargetRecord& r = t.record;
    r.systemType = in.take<uint8_t>() & 1 ? 5 : 0;
    r.state = StateReceivedComplete;
    // The remainder keeps the sign, so the ping index runs from -63 to 63 and can lie before the
    // first ping or past the last.
    r.markedPing = r.centrePing = in.take<int32_t>() % 64;
    r.centreSample = in.take<int32_t>();
    r.soundSpeed = in.take<int32_t>();
    r.bottomConfirmed = in.take<uint8_t>() & 1;
    r.confirmedAltitude = in.take<double>();
    r.bottomSample = in.take<int32_t>();
    r.groundRange = in.take<double>();
    r.pixelSize = in.take<double>();
    const double viewPixelSize = in.take<double>();
    const int pings = in.take<uint8_t>() % 48;
    // Set to the full number before the loop, which stops early when the input is used up, so
    // fewer pings than this may be added.
    r.pingCount = pings;
    for (int i = 0; i < pings && in.left() > 0; ++i) {
        const uint16_t samples = in.take<uint16_t>() % 700;
        SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2u * samples);
        if (!m) return 0;
        m->header.channel = in.take<uint8_t>() & 1;
        SonarDataHeader h{};
        // Going through int8_t gives small numbers and ones near the top of the range: -1 becomes
        // 4294967295.
        h.pingNumber = static_cast<uint32_t>(in.take<int8_t>());
        h.traceChannel = in.take<uint8_t>() & 1;
        h.startDepth = in.take<uint32_t>();
        // Taken apart from the real sample number that sized the body, so the header can claim up
        // to 65535 samples over a body of at most 699.
        h.sampleCount = in.take<uint16_t>();
        h.sampleInterval = in.take<uint32_t>();
        h.altitude = in.take<int32_t>();
        h.heading = in.take<uint16_t>();
        h.speed = in.take<int16_t>();
        h.millisecondsToday = in.take<uint32_t>();
        h.reserved232 = in.take<int32_t>();
        h.coordinateUnits = in.take<int16_t>();
        h.latitudeOrY = in.take<int32_t>();
        h.writeTo(m->body());
        for (uint16_t s = 0; s < samples; ++s) m->body()[kSonarDataHeaderSize + 2u * s] = in.take<uint8_t>();
        t.addPing(i, *m);
    }

    // The braces fix the order of the two takes from left to right, so the same input gives the
    // same flags. Without a geometry the altitude is 0.
    const double altitude = computeTargetGeometry(t, {in.take<uint8_t>() & 1, in.take<uint8_t>() & 1}).value_or(0);
    MainViewImage main;
    main.resize(120, 90);
    buildMainView(main, &t, {viewPixelSize, altitude}, ColourTables::initial());
    BottomViewImage bottom;
    bottom.raster.reset(120, 40);
    buildBottomView(bottom, t);
    RecentViewImage recent;
    recent.raster.reset(60, 40);
    buildRecentView(recent, t, r.pixelSize * 5);

    // The rectangles have the sizes of the images above, 120 by 90 and 120 by 40, and do not
    // overlap.
    const ViewRect mainRect{10, 10, 130, 100};
    const ViewRect bottomRect{10, 125, 130, 165};
    // x up to 139 and y up to 179 reach both views, the gap between them and the space outside.
    const int x = in.take<uint8_t>() % 140;
    const int y = in.take<uint8_t>() % 180;
    moveTargetPoint(t, {mainRect, viewPixelSize, &main}, x, y);
    confirmBottom(t, bottom, bottomRect, x, y);
    return 0;
}
