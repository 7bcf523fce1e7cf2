/*
 * Turns one snapshot of readings into two long text lines. composeStatusLines picks a layout
 * number, buildItems formats the readings into an array of texts, lineOf lists which items that
 * layout shows and the blanks before them, and compose joins the two. The Item enum ties the steps
 * together, since it both indexes the array and names the parts of a line. No state is kept
 * between calls, and a missing reading becomes an NA text, a blank or an empty item.
 */
#include "mainframe/StatusLine.h"

#include <cstdio>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/app/DepthRule.h"
#include "core/app/FrameTraits.h"
#include "core/clock/TimeStamp.h"
#include "mainframe/FormatPosition.h"

namespace qv {

namespace {

// snprintf returns the length the full text would have needed, so a result of 256 or more means it
// was cut and the string takes the 255 characters written. Arguments pass through C varargs, so a
// std::string must be given as c_str().
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    if (n < 0) return {};
    return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

std::string padTo(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

constexpr double kFeetPerMetre = 3.2808399200439453;
constexpr double kYardsPerMetre = 1.0936100482940674;
constexpr double kAngleUnit = 0.0054931640625;  // 180 / 32768 degrees

// The transmit level of a display kind (kinds 0, 1, 2, 4, 6 and 8 are kept).
int powerOfKind(const LatestValues& v, int kind) {
    // The array index is not the kind itself: kind 4 reads slot 3 and kind 6 reads slot 4. A kind
    // without a case yields 0.
    switch (kind) {
        case 0: return v.transmitLevel[0];
        case 2: return v.transmitLevel[2];
        case 4: return v.transmitLevel[3];
        case 6: return v.transmitLevel[4];
        default: return 0;
    }
}

// The values index the array made by buildItems, so kItems must stay last to give its size.
// PositionPair is the exception: its slot stays empty, and compose builds the pair from PositionX
// and PositionY.
enum Item {
    Counter, PositionPair, PositionX, PositionY, Course, Speed, Distance, Heading, Pitch, Roll, Heave,
    Altitude, Depth, Kp, Sv, Date, Time, Offset, Cursor, Mark, Free, Rc, Pulse, SecondPulse, Power,
    IceDepth, Clearance, IceDraft, Pressure, WaterTemp, SoundSpeed, kItems
};

// The blanks go in front of the item, and compose writes them even when the item's text is empty,
// so a missing item leaves a wider gap.
struct Step {
    int blanks;
    Item item;
};
using Line = std::vector<Step>;

const char* const kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.",
                               "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

// Slot 0 of dateTime is the year and slot 1 the day of the year; a day below 1 or a year before
// 1991 counts as no date. The month is in the low 32 bits of monthFromDayOfYear's result, and the
// day of the month comes back through its last argument.
std::string dateItem(const LatestValues& v, int dateFormat) {
    const int year = v.dateTime[0];
    const int day = v.dateTime[1];
    if (day < 1 || year < 1991) return "Date: NA";
    int dayOfMonth = 0;
    const int month = static_cast<int>(monthFromDayOfYear(day, year, dayOfMonth) & 0xFFFFFFFF);
    switch (dateFormat) {
        case 1: return format("Date: %s %02d, %04d", month >= 1 && month <= 12 ? kMonths[month - 1] : "", dayOfMonth, year);
        case 2: return format("Date: %2d/%02d/%04d", month, dayOfMonth, year);
        case 3: return format("Date: %4d/%02d/%02d", year, month, dayOfMonth);
        case 4: return format("Date: %2d/%02d/%04d", dayOfMonth, month, year);
        default: return "Date: NA";
    }
}

std::string counterItem(StatusCounters c, const StatusInputs& in) {
    switch (c) {
        case StatusCounters::SslSsh: return format("SSL: %u  SSH: %u", in.pingSSL, in.pingSSH);
        case StatusCounters::PingSsl: return format("Ping: %8u", in.pingSSL);
        case StatusCounters::SbSslSsh: return format("SB: %u  SSL: %u  SSH: %u", in.pingSB, in.pingSSL, in.pingSSH);
        case StatusCounters::SslSshSsv: return format("SSL: %u  SSH: %u SSV: %u", in.pingSSL, in.pingSSH, in.pingSSV);
        case StatusCounters::PingSb: return format("Ping: %8u", in.pingSB);
        case StatusCounters::SbSslSshWide: return format("SB: %8u  SSL: %8u  SSH: %8u", in.pingSB, in.pingSSL, in.pingSSH);
        case StatusCounters::SbSslSshSsv:
            return format("SB: %u  SSL: %u  SSH: %u SSV: %u", in.pingSB, in.pingSSL, in.pingSSH, in.pingSSV);
        case StatusCounters::None: return {};
    }
    return {};
}

// A missing readout or ping 0 gives an empty item. A negative depth is treated as none, so the
// text stops at the ping number, as it does for a side-scan view.
std::string cursorItem(const std::optional<CursorReadout>& cursor) {
    if (!cursor || cursor->ping < 1) return {};
    if (cursor->sideScanView || cursor->depth < 0) return format("Cursor: Ping: %u", cursor->ping);
    const PositionTexts at = formatPosition(cursor->kind, cursor->x, cursor->y, "Lon%3d:%07.4f %s", "Lat%3d:%07.4f %s");
    return format("Cursor: Ping %u  Depth %.1f  %s  %s", cursor->ping, static_cast<double>(cursor->depth),
                  at.second.c_str(), at.first.c_str());
}

// Under DepthRule::Flagged the depth prints unconverted, and neither pressureSource nor the team's
// units are looked at. Otherwise pressureSource picks the text: 0 none, 1 the pressure, 2 the
// depth in the team's units.
std::string depthItem(const StatusInputs& in) {
    const LatestValues& v = in.latest;
    // The same rule as the depth readouts and the depth alarm.
    const DepthRule rule = depthRule(in.systemType, in.bathymetric);
    const std::optional<double> depth = knownDepth(rule, v.depth, v.depthMeasured != 0);
    if (rule == DepthRule::Flagged) return depth ? format("Depth: %7.1f", *depth) : "Depth: NA";
    switch (in.pressureSource) {
        case 0: return {};
        case 1: return format("Pressure: %8.3f", v.pressure / 1000.0);
        case 2:
            if (!depth) return "Depth: NA";
            if (!in.team || in.team->depthUnits == 0) return format("Depth: %7.1f", *depth);
            // A depth of 10 metres prints as 32.8 in feet here and as 10.9 in yards below. A unit
            // number outside 0 to 2 gives an empty item.
            if (in.team->depthUnits == 1) return format("Depth: %7.1f", *depth * 3.28084);
            if (in.team->depthUnits == 2) return format("Depth: %7.1f", *depth * 1.09361);
            return {};
        default: return "Depth: NA";
    }
}

// Formats without regard to the layout; lineOf decides what is seen. The array starts with empty
// texts, so an item whose condition fails stays empty. Free and Rc grow by appending, so their
// first assignment must come before the additions.
std::array<std::string, kItems> buildItems(const StatusInputs& in, const StatusLineTraits& line) {
    std::array<std::string, kItems> t{};
    const LatestValues& v = in.latest;
    const int kind = v.coordinateUnits;

    const PositionTexts position = formatPosition(kind, v.positionX, v.positionY);
    t[PositionX] = position.first;
    t[PositionY] = position.second;
    // A ping without a course (a bathymetric type's engine sends none) shows no made-up 0.
    t[Course] = v.courseValid ? format("Course: %.2f", static_cast<double>(v.course)) : "Course: NA";
    if (!in.team) {
        t[Speed] = format("Speed:  %.2f", static_cast<double>(v.speed));
    } else {
        // Factors from knots, in the order of SurveyUnits::speedUnits: a speed of 4 with units 2
        // gives 4 * 0.514444 = 2.06. The range check guards the index, and other unit numbers
        // leave the item empty.
        static constexpr double kSpeedFactor[] = {1.0, 1.15078, 0.514444, 1.852};
        const int units = in.team->speedUnits;
        if (units >= 0 && units <= 3) t[Speed] = format("Speed:  %.2f", v.speed * kSpeedFactor[units]);
    }
    t[Distance] = format("ATD:  %.2f", static_cast<double>(v.distance));
    t[Date] = dateItem(v, v.dateFormat);
    t[Time] = v.dateTime[2] < 0 || v.dateTime[3] < 0 || v.dateTime[4] < 0
                  ? "Time: NA"
                  : format("Time: %2d:%02d:%02d", v.dateTime[2], v.dateTime[3], v.dateTime[4]);
    if (in.survey) {
        // pingTime supplies the seconds, so the milliseconds come from the day counter: 45296789 %
        // 1000 gives 789.
        const TimeStamp ping{v.pingTime, static_cast<int32_t>(v.millisecondsToday % 1000)};
        const TimeStamp sentence = normalizeTimeStamp(in.survey->time, in.survey->milliseconds);
        t[Offset] = format("Ping minus Tarvik time (ms): %d", timeStampDiffMs(ping, sentence));
    }
    // A full disk is no missing folder: it shows its 0 MB.
    t[Free] = in.freeBytes < 0 ? "Record Dir: Not Found"
                                : format("Free Space: %u MB", static_cast<unsigned>(in.freeBytes >> 20));
    // The shift above turns bytes into whole megabytes, rounded down: 5000000 bytes show as 4 MB.
    // The notes from here on are appended, so several can appear together.
    if (!in.peerRecordDir.empty()) t[Free] += "  Record Dir set by a peer: " + in.peerRecordDir;
    if (!in.peerRecordDirFailed.empty())
        t[Free] += "  Record Dir set by a peer failed: " + in.peerRecordDirFailed + "; recording in the one before";
    // Pings the recording left out stay said until the next recording starts.
    // While behind, how far: the time the oldest waiting message has waited and the bytes
    // waiting.
    if (in.recordBehind)
        t[Free] += format("  Record: BEHIND, %.1f s (%llu MB) behind, %llu pings not recorded",
                          static_cast<double>(in.recordLagMs) / 1000.0,
                          static_cast<unsigned long long>(in.recordLagBytes >> 20),
                          static_cast<unsigned long long>(in.pingsNotRecordedBehind));
    else if (in.pingsNotRecordedBehind > 0)
        t[Free] += format("  Record: %llu pings not recorded, the disk was behind",
                          static_cast<unsigned long long>(in.pingsNotRecordedBehind));
    // A recording stopped at its place whose messages the disk still takes.
    if (!in.recordStillWriting.empty()) t[Free] += "  Record: OFF, " + in.recordStillWriting;
    t[Cursor] = cursorItem(in.cursor);

    const SubBottomTransmitValues& sb = in.subBottom;
    // The difference is cut to 16 bits, so it stays right when the trace counter wraps: 5 after
    // 65530 counts as 11. From a difference of 20 on, the second channel's pulse and reflection
    // texts are left out.
    const bool secondActive = line.secondSubBottom &&
                              static_cast<uint16_t>(sb.channel0Traces - sb.channel0TracesAtChannel1) < 20;
    const auto& p0 = sb.channels[0];
    if (p0.startFrequency > 0 && line.pulseShown)
        t[Pulse] = format("Pulse: %4.1f - %4.1f kHz  %6.2f ms  ID: %u", static_cast<double>(p0.startFrequency),
                          static_cast<double>(p0.endFrequency), static_cast<double>(p0.pulseLength),
                          static_cast<unsigned>(p0.pulseNumber));
    const auto& p1 = sb.channels[1];
    if (secondActive && p1.startFrequency > 0)
        t[SecondPulse] = format("%4.1f - %4.1f kHz  %6.2f ms  ID: %u", static_cast<double>(p1.startFrequency),
                                static_cast<double>(p1.endFrequency), static_cast<double>(p1.pulseLength),
                                static_cast<unsigned>(p1.pulseNumber));
    t[Mark] = format("Mark: %6u", in.survey ? in.survey->eventNumber : static_cast<uint32_t>(in.markNumber));
    t[Counter] = counterItem(line.counters, in);
    if (line.powerKind >= 0)
        t[Power] = in.transmitting ? format("Power: %3d%%", powerOfKind(v, line.powerKind)) : "Power: OFF";

    // altitude is in millimetres: 12500 is 12.5 metres, or 41.0 with feet chosen. A value below 1
    // counts as no reading.
    if (v.altitude < 1) {
        t[Altitude] = "Altitude: NA";
    } else {
        const double metres = v.altitude / 1000.0;
        const int units = in.team ? in.team->depthUnits : 0;
        if (units == 0) t[Altitude] = format("Altitude: %6.1f", metres);
        else if (units == 1) t[Altitude] = format("Altitude: %6.1f", metres * kFeetPerMetre);
        else if (units == 2) t[Altitude] = format("Altitude: %6.1f", metres * kYardsPerMetre);
    }
    t[Heading] = v.heading > 36000 ? "Heading: NA" : format("Heading: %5.1f", v.heading / 100.0);
    // A raw pitch of 1820 gives 1820 * 0.0054931640625 = 9.998, printed as 10.0; roll uses the
    // same unit.
    t[Pitch] = format("Pitch: %6.1f", v.pitch * kAngleUnit);
    t[Roll] = format("Roll: %6.1f", v.roll * kAngleUnit);
    t[Heave] = format("Heave: %5.2f", static_cast<double>(v.heave));

    const float rc0 = v.reflectionLevel[0];
    // A level of exactly 0 stands for no reading. Padding widens the short NA text, since a second
    // level or the next item follows directly.
    t[Rc] = rc0 == 0 ? padTo("RC: NA", 16) : format("RC: %6.2f dB", static_cast<double>(rc0));
    if (secondActive) {
        const float rc1 = v.reflectionLevel[1];
        t[Rc] += rc1 == 0 ? padTo(" NA", 14) : format(" %6.2f dB", static_cast<double>(rc1));
    }
    t[Depth] = depthItem(in);

    // The ice items are in feet whatever the team's units, so both offsets are subtracted as feet.
    // With zero offsets, a depth of 30 metres gives 98.4, an altitude of 20000 a clearance of
    // 65.6, and the draft is the difference, 32.8.
    const double iceDepth = v.depth * 3.28084 - static_cast<double>(in.pressureSensorOffset);
    t[IceDepth] = iceDepth > 0 ? format("Depth: %7.1f", iceDepth) : "Depth: NA";
    const double clearance = v.altitude / 1000.0 * kFeetPerMetre - static_cast<double>(in.arrayOffset);
    t[Clearance] = clearance < 0 ? "Clearance: NA" : format("Clearance: %7.1f", clearance);
    const double draft = iceDepth - clearance;
    t[IceDraft] = draft < 0 ? "Ice Draft: NA" : format("Ice Draft: %7.1f", draft);
    t[Pressure] = v.pressureValid ? format("Pressure: %7.1f", v.pressure / 1000.0) : "Pressure: NA";
    // The raw value is in tenths of a degree Celsius and prints in Fahrenheit: 100 becomes 10.0 *
    // 1.8 + 32 = 50.0. A value below -1999 counts as no reading.
    t[WaterTemp] = v.waterTemperature < -1999 ? "Water Temp: NA"
                                              : format("Water Temp: %7.1f", v.waterTemperature / 10.0 * 1.8 + 32);
    const double soundFeet = v.soundSpeed * 3.28084;
    t[SoundSpeed] = soundFeet > 0 ? format("Sound Speed: %7.1f", soundFeet) : "Sound Speed: NA";
    t[Kp] = v.kilometrePointValid ? format("KP: % 8.3f", static_cast<double>(v.kilometrePoint)) : " ";
    t[Sv] = format("SV: % 5.0f", static_cast<double>(v.soundSpeed));
    return t;
}

// Line A of layouts 0 to 3 and 10/11 up to the roll.
Line navigationLine(bool heave, bool altitude, bool kpAndSv) {
    Line l{{1, Counter}, {3, PositionPair}, {3, Course}, {3, Speed}, {3, Distance}, {3, Heading}, {3, Pitch}, {3, Roll}};
    if (heave) l.push_back({3, Heave});
    if (altitude) l.push_back({3, Altitude});
    l.push_back({3, Depth});
    l.push_back({3, Kp});
    if (kpAndSv) l.push_back({3, Sv});
    return l;
}

// Line B of layouts 0 to 5 and 12/13: odd layouts close up the first gaps.
Line surveyLine(bool odd, std::initializer_list<Item> extras, int extraGap) {
    const int g = odd ? 3 : 4;
    Line l{{1, Cursor}, {g, Mark}, {g, Date}, {g, Time}, {4, Offset}};
    bool first = true;
    for (Item item : extras) {
        l.push_back({first ? extraGap : 3, item});
        first = false;
    }
    l.push_back({odd ? 6 : 7, Free});
    return l;
}

// The caller must pass empty lines: layouts 6, 14 and 15 fill only a, and a number without a case,
// such as 7, touches neither.
void lineOf(int layout, Line& a, Line& b) {
    const bool odd = (layout & 1) != 0;
    switch (layout) {
        case 0: case 1:
            a = navigationLine(false, true, true);
            b = surveyLine(odd, {}, 0);
            return;
        case 2: case 3:
            a = navigationLine(true, true, true);
            b = surveyLine(odd, {Rc, Pulse}, 3);
            return;
        case 4: case 5:
            a = navigationLine(true, true, true);
            b = surveyLine(odd, {Power}, 4);
            return;
        case 6:
            a = {{1, Counter}, {6, Free}};
            return;
        case 8: case 9:
            a = {{1, Counter}, {5, Date}, {5, Time}, {5, IceDepth}, {5, Clearance}, {5, IceDraft}, {5, Pressure},
                 {5, WaterTemp}, {5, SoundSpeed}};
            b = {{1, Cursor}, {5, Mark}, {6, Free}};
            return;
        case 10: case 11:
            a = navigationLine(false, false, false);
            b = {{1, Mark}, {3, Date}, {3, Time}};
            return;
        case 12: case 13:
            a = navigationLine(true, true, true);
            b = surveyLine(odd, {Rc, Pulse, SecondPulse}, 3);
            return;
        case 14:
            a = {{1, Counter}, {2, PositionY}, {2, PositionX}, {2, Course}, {2, Speed}, {2, Heading}, {2, Altitude},
                 {2, Depth}, {3, Sv}, {2, Date}, {2, Time}, {4, Offset}, {2, Cursor}, {5, Free}};
            return;
        case 15:
            a = {{1, Counter}, {2, PositionX}, {2, PositionY}, {2, Course}, {2, Speed}, {2, Distance}, {2, Heading},
                 {2, Altitude}, {2, Depth}, {3, Sv}, {2, Date}, {2, Time}, {4, Offset}, {2, Cursor}, {4, Free}};
            return;
        default:
            return;
    }
}

std::string compose(const Line& line, const std::array<std::string, kItems>& items, bool odd) {
    std::string out;
    for (const Step& step : line) {
        out.append(static_cast<size_t>(step.blanks), ' ');
        // PositionPair has to be caught before the lookup, as its own slot is empty. An odd layout
        // puts PositionX first, an even one PositionY.
        if (step.item == PositionPair) {
            const std::string& first = odd ? items[PositionX] : items[PositionY];
            const std::string& second = odd ? items[PositionY] : items[PositionX];
            out += first + ", " + second;
        } else {
            out += items[step.item];
        }
    }
    return out;
}

}  // namespace

// Position kinds 1 and 3 move a layout that is not fixed up by one: a base of 4 with kind 3 gives
// 5. That also flips the parity, on which the pair order and some gaps depend.
int statusLayout(SystemType systemType, int positionKind) {
    const StatusLineTraits& line = frameTraits(systemType).status;
    if (line.fixedLayout) return line.layout;
    return line.layout + (positionKind == 1 || positionKind == 3 ? 1 : 0);
}

StatusLines composeStatusLines(const StatusInputs& in) {
    const StatusLineTraits& line = frameTraits(in.systemType).status;
    const int layout = statusLayout(in.systemType, in.latest.coordinateUnits);
    const std::array<std::string, kItems> items = buildItems(in, line);
    Line a, b;
    lineOf(layout, a, b);
    const bool odd = (layout & 1) != 0;
    return {compose(a, items, odd), compose(b, items, odd)};
}

}  // namespace qv
