// The point lists of the four bathymetry displays, built from a raw or binned pair.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "display/dataproc/OkarnBathyProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/AltitudeUnits.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Two-way ns to metres at the nominal 1500 m/s the altitude lines are drawn with.
constexpr double kNominalMetresPerNs = 7.5e-7;

int32_t toInt(double v) { return static_cast<int32_t>(clampedTruncation(v)); }

// Words 0..3 and the per-point words of a list.
class ListWriter {
public:
    ListWriter(PointList& list, const DisplayArea& area) : list_(list) {
        auto w = list.words();
        w[kListLeft] = static_cast<uint32_t>(area.left);
        w[kListTop] = static_cast<uint32_t>(area.top);
        w[kListRight] = static_cast<uint32_t>(area.right);
        w[kListBottom] = static_cast<uint32_t>(area.bottom);
    }
    // A negative value keeps its bit pattern in the unsigned word, so a reader gets it back by
    // converting to int32_t.
    void setInt(uint32_t word, int32_t v) { list_.words()[word] = static_cast<uint32_t>(v); }
    void setFloat(uint32_t word, double v) { list_.setFloatWord(word, static_cast<float>(v)); }
    // Appends a point while there is room; returns its index.
    void add(double x, double y, uint32_t third, bool setThird) {
        // Points beyond the capacity are dropped without being counted, so written() matches the
        // points the list really holds.
        if (written_ >= list_.pointCapacity()) return;
        const uint32_t base = PointList::kHeaderWords + written_ * PointList::kWordsPerPoint;
        list_.setFloatWord(base, static_cast<float>(x));
        list_.setFloatWord(base + 1, static_cast<float>(y));
        // When setThird is false the word keeps whatever the list had there before.
        if (setThird) list_.words()[base + 2] = third;
        ++written_;
    }
    float pointX(uint32_t i) const { return list_.floatWord(PointList::kHeaderWords + i * PointList::kWordsPerPoint); }
    float pointY(uint32_t i) const { return list_.floatWord(PointList::kHeaderWords + i * PointList::kWordsPerPoint + 1); }
    // Overwrites a point already added; neither the index nor the count is checked or changed, so
    // i must stay below written().
    void setPoint(uint32_t i, double x, double y) {
        const uint32_t base = PointList::kHeaderWords + i * PointList::kWordsPerPoint;
        list_.setFloatWord(base, static_cast<float>(x));
        list_.setFloatWord(base + 1, static_cast<float>(y));
    }
    uint32_t written() const { return written_; }

private:
    PointList& list_;
    uint32_t written_ = 0;
};

// Calls f(sounding, signed angle in degrees, body) for every sounding of port then
// starboard; port angles count negative.
template <class F>
void eachSounding(const BathymetryBody& port, const BathymetryBody& starboard, F&& f) {
    for (const auto* side : {&port, &starboard}) {
        const double sign = side == &port ? -1.0 : 1.0;
        // Each side has its own angle unit: a port angle of 4500 with a unit of 0.01 is passed on
        // as -45 degrees.
        const double unit = side->head().degreesPerAngleUnit;
        for (uint32_t i = 0; i < side->count(); ++i) {
            const BathymetrySounding s = side->sounding(i);
            f(s, sign * s.angle * unit, *side);
        }
    }
}

bool roomIn(const DisplayDataQueues::PointQueue* queue) {
    // The limit itself still passes, so a queue can grow to one list more than kMaxQueuedLists. A
    // feed that finds no room is dropped, not delayed.
    return queueCount(queue) <= OkarnBathyProcessor::kMaxQueuedLists;
}

PointListPtr newList(uint32_t points, int exitCode) {
    PointListPtr list = PointList::create(points);
    if (!list)
        platform::MessageBoxService::instance().fatalExit("No Available Memory", "Memory Allocation Error", exitCode);
    // The list is null here if the allocation failed and fatalExit came back; startFeed then gives
    // up the feed.
    return list;
}

// The common start of every feed: the display's area is usable, its queue has room, both
// bodies are well-formed (port = channel 0) and the list for all their soundings exists.
struct FeedStart {
    BathymetryBody port;
    BathymetryBody starboard;
    // The soundings of both sides, which is also the list's capacity. Feeds that leave out flagged
    // soundings write fewer points.
    uint32_t total;
    PointListPtr list;
};

std::optional<FeedStart> startFeed(const SonarMessage& a, const SonarMessage& b, const DisplayArea& area,
                                   const DisplayDataQueues::PointQueue* queue, int exitCode) {
    // The cheap tests come first, so a display without a usable area or with a full queue costs no
    // parsing and no allocation.
    if (!area.usable() || !roomIn(queue)) return std::nullopt;
    // Only the channel of a is looked at: if it is not 0, b is taken as port. The pair may
    // therefore arrive in either order.
    const SonarMessage& pm = a.header.channel == 0 ? a : b;
    const SonarMessage& sm = a.header.channel == 0 ? b : a;
    const auto port = BathymetryBody::parse(pm.body());
    const auto starboard = BathymetryBody::parse(sm.body());
    if (!port || !starboard) return std::nullopt;
    const uint32_t total = port->count() + starboard->count();
    PointListPtr list = newList(total, exitCode);
    if (!list) return std::nullopt;
    return FeedStart{*port, *starboard, total, std::move(list)};
}

// The points of a binned pair, rolled: x' = h x across + x0, z' = v x depth + z0; soundings
// with flags (empty bins among them) are left out. Then words 4..9: the points written, the
// scales, the origins and the altitude line.
void writeRolledList(ListWriter& out, const FeedStart& f, double roll, double c, double h, double v,
                     int32_t x0, int32_t z0) {
    eachSounding(f.port, f.starboard, [&](const BathymetrySounding& s, double angle, const BathymetryBody& side) {
        if (s.flags != 0) return;
        // Roll is taken off the signed angle: a port sounding at -45 degrees with a roll of 5 is
        // drawn at -50. Angle 0 points straight down, so the sine gives across-track and the
        // cosine depth.
        const double theta = (angle - roll) * kRadiansPerDegree;
        const double r = side.rangeMetres(s.sampleIndex, c);
        out.add(h * std::sin(theta) * r + x0, v * std::cos(theta) * r + z0, 0, false);
    });
    // Must follow the loop, because the count is known only after the flagged soundings have been
    // skipped.
    out.setInt(kListCount, static_cast<int32_t>(out.written()));
    out.setFloat(kListScaleX, h);
    out.setFloat(kListScaleY, v);
    out.setInt(kListAxisX, x0);
    out.setInt(kListAxisY, z0);
    // An altitude time of 40000000 ns is 30 m at the nominal speed; with v = 10 the line lies 300
    // pixels below z0.
    out.setInt(kListAltitudeLine, toInt(f.port.head().altitudeTimeNs * kNominalMetresPerNs * v + z0));
}

}  // namespace

// Draws a raw pair in two passes, because the automatic scales depend on the extent of all its
// soundings. The first pass stores metres in the list itself, and the second turns them into
// pixels in place. Flagged soundings stay in, with their flags as the third word, and no roll is
// applied. Nothing is queued when startFeed refuses the pair.
void OkarnBathyProcessor::feedInterferometry(const SonarMessage& a, const SonarMessage& b) {
    DisplayDataQueues& queues = services_.processing.displayQueues;
    const DisplayArea area = display_.interferometryArea;
    std::optional<FeedStart> feed = startFeed(a, b, area, queues.interferometryQueue(), -702);
    if (!feed) return;
    const BathymetryBody& port = feed->port;
    const BathymetryBody& starboard = feed->starboard;
    ListWriter out(*feed->list, area);

    // Across-track and depth of every sounding first; the scales follow from their extent.
    const double c = soundSpeed_;
    // The maxima start at 0.1, so the divisions by 2 * zmax and 2 * xmax below cannot meet zero,
    // even without soundings.
    double xmin = 100000, xmax = 0.1, zmin = 100000, zmax = 0.1;
    eachSounding(port, starboard, [&](const BathymetrySounding& s, double theta, const BathymetryBody& side) {
        const double r = side.rangeMetres(s.sampleIndex, c);
        const double x = std::sin(theta * kRadiansPerDegree) * r;
        const double z = std::cos(theta * kRadiansPerDegree) * r;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
        out.add(x, z, side.head().flagIndicator != 0 ? s.flags : 0u, true);
    });

    const double W = area.width(), H = area.height();
    const BathyProcessingLimits lim = limits();
    const double rmax = lim.maxProcessRange, dmax = lim.maxDepth;
    double h = 0, v = 0, m = 0;
    if (services_.processing.general.BathyInterferometryDisplayScaling.load() == 1) {
        const double storedH = display_.interferometryScales.acrossTrack;
        const double storedV = display_.interferometryScales.depth;
        v = (zmax >= -zmin && zmax > 0) ? (H - 40) / (2 * zmax) : zmin < 0 ? (H - 40) / (-2 * zmin) : storedV;
        // The side that reaches further sets the scale: xmin = -80 and xmax = 60 in a width of 820
        // give 800 / 160 = 5 pixels per metre, so both sides fit around the centre.
        h = (xmax >= -xmin && xmax > 0) ? (W - 20) / (2 * xmax) : xmin < 0 ? (W - 20) / (-2 * xmin) : storedH;
        // A scale changes only when the data no longer fit or use less than 80 % of the area.
        const bool keepH = h < storedH || h > 1.25 * storedH;
        // With a stored scale of 4, a new 3.9 is taken because the data no longer fit, 4.8 is
        // ignored because it is within 1.25 x 4 = 5, and 5.2 is taken. This keeps the picture from
        // rescaling on every ping.
        const bool keepV = v < storedV || v > 1.25 * storedV;
        if (!keepH) h = storedH;
        if (!keepV) v = storedV;
        if (keepH || keepV) {
            display_.interferometryScales = {static_cast<float>(h), static_cast<float>(v)};
            const DisplayScales scales = display_.interferometryScales;
            // The shared settings are changed only when a scale changed, and the lambda carries
            // its own copy of both.
            services_.processing.displaySettings.changeBathyDisplay([scales](BathyDisplaySettings& shared) { shared.interferometryScales = scales; });
        }
    } else {
        h = (W - 20) / (2 * rmax);
        // The height above the sonar that the outermost beam reaches: an angle of 100 degrees and
        // a range of 100 m give about 17.4 m. Below 90 degrees it is negative. With automatic
        // scaling m stays 0, which puts the origin at the top edge.
        m = -std::cos(lim.maxOutputAngle * kRadiansPerDegree) * rmax;
        v = (H - 40) / (dmax + m);
    }
    const int32_t x0 = area.width() / 2;
    const int32_t z0 = toInt(H * m / (dmax + m));
    // From here on the list holds pixels. Each point is read before it is overwritten, and this
    // must run just once per list.
    for (uint32_t i = 0; i < out.written(); ++i) out.setPoint(i, h * out.pointX(i) + x0, v * out.pointY(i) + z0);

    const BathyBinningSettings& binning = services_.binning;
    const double k = c / 2e9;
    // Pixels to each side per ns of altitude time. The gate is a full width, hence the half: a
    // gate of 10 at 30 m altitude with h = 5 reaches 750 pixels either way.
    const double gate = binning.maxSwathGate.load() * k * 0.5 * h;
    const double portLimit = binning.angleLimitPort.load() * kRadiansPerDegree;
    const double stbdLimit = binning.angleLimitStbd.load() * kRadiansPerDegree;
    out.setInt(kListCount, static_cast<int32_t>(out.written()));
    out.setFloat(kListScaleX, h);
    out.setFloat(kListScaleY, v);
    out.setInt(kListAxisX, x0);
    out.setInt(kListAxisY, z0);
    out.setInt(kListAltitudeLine, z0 + toInt(port.head().altitudeTimeNs * kNominalMetresPerNs * v));
    // Each side's limit follows its own altitude time, while the altitude line above uses the port
    // side's.
    out.setInt(kListMaxSwathPort, toInt(x0 - port.head().altitudeTimeNs * gate));
    out.setInt(kListMaxSwathStbd, toInt(x0 + starboard.head().altitudeTimeNs * gate));
    out.setInt(kListSwathPort, toInt(x0 - binning.swathLimitPort.load() * h));
    out.setInt(kListSwathStbd, toInt(x0 + binning.swathLimitStbd.load() * h));
    // The limit lines run from the origin to the greatest range. The port limit is stored positive
    // and negated here: 60 degrees, 100 m and h = 4 end about 346 pixels left of x0.
    out.setInt(kListPortAngleX, toInt(x0 + std::sin(-portLimit) * rmax * h));
    out.setInt(kListPortAngleY, toInt(z0 + std::cos(-portLimit) * rmax * v));
    out.setInt(kListStbdAngleX, toInt(x0 + std::sin(stbdLimit) * rmax * h));
    out.setInt(kListStbdAngleY, toInt(z0 + std::cos(stbdLimit) * rmax * v));
    // Passed on as a range without the display scale, unlike the pixel limits above.
    out.setFloat(kListBlankingRadius, lim.minProcessRange);
    // out refers to this list, so it must not be used after the move.
    queues.queueInterferometryPoints(static_cast<int32_t>(out.written()), std::move(feed->list));
}

void OkarnBathyProcessor::feedUncertainty(const SonarMessage& a, const SonarMessage& b) {
    DisplayDataQueues& queues = services_.processing.displayQueues;
    const DisplayArea area = display_.uncertaintyArea;
    std::optional<FeedStart> feed = startFeed(a, b, area, queues.uncertaintyQueue(), -705);
    if (!feed) return;
    const BathymetryBody& port = feed->port;
    const BathymetryBody& starboard = feed->starboard;
    const uint32_t total = feed->total;
    ListWriter out(*feed->list, area);

    const double W = area.width(), H = area.height();
    // The width spans 200 degrees and the height 256 uncertainty steps. In an area 820 wide f is
    // 4, so 45 degrees lies 180 pixels right of the middle; larger uncertainties are drawn higher
    // up.
    const double f = (W - 20) / 200, g = (H - 20) / 256;
    const int32_t half = area.width() / 2;
    eachSounding(port, starboard, [&](const BathymetrySounding& s, double angle, const BathymetryBody&) {
        if (s.flags == 0) out.add(f * angle + half, H - g * s.uncertainty, 0, false);
    });
    out.setInt(kListCount, static_cast<int32_t>(out.written()));
    out.setFloat(kListScaleX, f);
    out.setFloat(kListScaleY, g);
    out.setInt(kListAxisX, half);
    out.setInt(kListAxisY, 20);
    out.setInt(kListAltitudeLine, 20);
    // The queue is given the soundings of both sides, flagged ones included; the points really
    // written are in the list's count word.
    queues.queueUncertaintyPoints(static_cast<int32_t>(total), std::move(feed->list));
}

void OkarnBathyProcessor::feedBinning(const SonarMessage& a, const SonarMessage& b) {
    DisplayDataQueues& queues = services_.processing.displayQueues;
    const DisplayArea area = display_.binningArea;
    std::optional<FeedStart> feed = startFeed(a, b, area, queues.binningQueue(), -703);
    if (!feed) return;
    const uint32_t total = feed->total;
    ListWriter out(*feed->list, area);

    const double W = area.width(), H = area.height();
    const BathyProcessingLimits lim = limits();
    const double rmax = lim.maxProcessRange, dmax = lim.maxDepth;
    const double m = -std::cos(lim.maxOutputAngle * kRadiansPerDegree) * rmax;
    // Leaves room above the origin for beams past the horizontal: H = 500, m = 20 and dmax = 80
    // put it at 100. With v = 460 / 100 = 4.6 the greatest depth lies at 468, inside the area.
    const int32_t z0 = toInt(H * m / (dmax + m));
    const double h = (W - 20) / (2 * rmax), v = (H - 40) / (dmax + m);
    writeRolledList(out, *feed, roll_, soundSpeed_, h, v, area.width() / 2, z0);
    queues.queueBinningPoints(static_cast<int32_t>(total), std::move(feed->list));
}

void OkarnBathyProcessor::feedSeafloor(const SonarMessage& a, const SonarMessage& b) {
    DisplayDataQueues& queues = services_.processing.displayQueues;
    const DisplayArea area = display_.seafloorArea;
    std::optional<FeedStart> feed = startFeed(a, b, area, queues.seafloorQueue(), -704);
    if (!feed) return;
    const uint32_t total = feed->total;
    ListWriter out(*feed->list, area);

    const double W = area.width(), H = area.height();
    const BathyProcessingLimits lim = limits();
    const double rmax = lim.maxProcessRange, dmax = lim.maxDepth;
    const double m = -std::cos(lim.maxOutputAngle * kRadiansPerDegree) * rmax;
    const double C = dmax + m;
    // Kept as a float like the stored scale. A double would differ from its own rounded copy on
    // nearly every ping and raise the clear flag each time.
    const float d = static_cast<float>(H / (4 * C));
    const bool scaleChanged = d != seafloorDepthScale_;
    // Stored only after startFeed has succeeded, so a pair dropped for a full queue does not use
    // up the change and the next list still carries the clear flag.
    if (scaleChanged) seafloorDepthScale_ = d;
    // The swath takes 80 % of the usable width, around an origin at 60 % of the full width.
    const double h = 0.8 * (W - 20) / (2 * rmax);
    const int32_t x0 = toInt(0.6 * W);
    // Depth uses the lowest quarter of the area: with H = 400, m = 10 and dmax = 90 the scale is 1
    // and the origin 310, so the greatest depth lands on 400, the bottom edge.
    const int32_t z0 = toInt(0.25 * (m / C * H + 3 * H));
    writeRolledList(out, *feed, roll_, soundSpeed_, h, d, x0, z0);
    // Tells the reader of the list that the depth scale differs from that of the list before.
    out.setInt(kListClearFlag, scaleChanged ? 1 : 0);
    queues.queueSeafloorPoints(static_cast<int32_t>(total), std::move(feed->list));
}

}  // namespace qv
