/*
 * Appends one line per target to an ASCII or a CSV log. write() opens the file, puts the heading
 * before the line when one is pending and sends both as one text; formatLogLine() builds the fixed
 * fields and hands the line to formatLogColumns() for the optional ones. The same settings switch
 * a column in heading and line, so both must change together. The pending flags, one per kind of
 * log, carry over from call to call.
 */
#include "targets/logs/TargetLogs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "targets/logs/PositionText.h"
#include "targets/model/Target.h"

namespace qv::glimmark {

namespace {

// Equals 180 / 32768: a raw pitch of 16384 prints as 90.0.
constexpr double kAttitudeDegrees = 0.0054931640625;
const char* const kTenBlanks = "          ,";
const char* const kElevenBlanks = "           ,";

// Control characters become blanks; in the CSV log a field with a comma or a quote is
// quoted, in the ASCII log (which has no quoting) a comma becomes a blank.
std::string cleanText(const std::string& text, TargetLogs::Kind kind) {
    std::string s = text;
    for (char& c : s) {
        // Where char is signed, a byte above 127 would be negative and fall under the test for
        // less than 32; the cast keeps it in the text.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || (c == ',' && kind == TargetLogs::Kind::Ascii)) c = ' ';
    }
    if (kind == TargetLogs::Kind::Csv && s.find_first_of(",\"") != std::string::npos) {
        std::string quoted = "\"";
        for (char c : s) {
            // A quote inside the field is doubled: 3" pipe becomes "3"" pipe".
            if (c == '"') quoted += '"';
            quoted += c;
        }
        return quoted + "\"";
    }
    return s;
}

// The letter alone carries the sign, as degreesMinutes() works on the magnitude: -6315000 is 10
// degrees and 315000 / 10000 minutes, printed as 10:31.5000 W. Zero takes the positive letter.
std::string asciiAngle(double v, const char* negative, const char* positive, char neg, char pos) {
    const DegreesMinutes dm = degreesMinutes(v);
    return v < 0 ? format(negative, dm.degrees, dm.minutes) + neg : format(positive, dm.degrees, dm.minutes) + pos;
}

}  // namespace

std::string TargetLogs::logPath(Kind kind) const {
    return platform::toNativePath(settings_.targetLogName + (kind == Kind::Ascii ? ".txt" : ".csv"));
}

std::string TargetLogs::formatLogHeader(const target& t) const {
    // Without a main ping the metric names are used. The units of the target that brings the
    // heading fix the names for the lines that follow it.
    const bool geographic = t.mainPing() && t.mainPing()->data.coordinateUnits == kUnitsGeographic;
    const MainSettings& s = settings_;
    std::string h = geographic ? "\r\n Tgt ID,    Target Lon,    Target Lat," : "\r\n Tgt ID,    Target X,     Target Y,";
    h += s.hiResDateTime == 1 ? "    Date & Time,    " : "  Date & Time,";
    h += " System Type,";
    // The order must match that of formatLogColumns(), or values land under the wrong names. The
    // sonar position entry stands for two fields, the navigation offsets entry for five.
    const std::pair<int32_t, const char*> columns[] = {
        {s.channelOutput, "   Channel,"},
        {s.logLength, "   Length,"},
        {s.logWidth, "    Width,"},
        {s.logArea, "     Area,"},
        {s.logHeight, "   Height,"},
        {s.logShadowLength, " Shdw Len,"},
        {s.logShadowRange, " Shdw Rng,"},
        {s.logAltitude, " Altitude,"},
        {s.logGroundRange, " G Range,"},
        {s.logHeading, " Heading,"},
        {s.logSpeed, "   Speed,"},
        {s.logSonarPosition, geographic ? "        Nav Lon,       Nav Lat," : "       Nav X,        Nav Y,"},
        {s.logSlantRange, " S Range,"},
        {s.logPingNumber, " Ping Num,"},
        {s.logWaterSpeed, " W spd,"},
        {s.logPitch, "  Pitch,"},
        {s.logRoll, "   Roll,"},
        {s.logNavigationOffsets, " Hd Off,  P Off,  R Off, Aft Off, Stb Off,"},
        {s.logFilename, "  File Name,"},
        {s.logRemarks, "  Remarks,"},
    };
    for (const auto& [on, text] : columns) {
        if (on == 1) h += text;
    }
    return h + "\r\n";
}

std::string TargetLogs::formatLogLine(Kind kind, const target& t) const {
    // Dereferenced untested: the caller must have made sure of a main ping, as write() does.
    const PingRecord& p = *t.mainPing();
    const SonarDataHeader& d = p.data;
    const int units = d.coordinateUnits;
    std::string targetX, targetY, navX, navY;
    // The target's own position is printed as stored and only the navigation fields are scaled:
    // 12500 gives 12.50 in units 1 and 1250.00 in units 3.
    if (units == kUnitsMillimetres || units == kUnitsDecimetres) {
        targetX = format(" % 10.2f", t.record.targetX);
        targetY = format(" % 11.2f", t.record.targetY);
        navX = format(" % 10.2f", navigationMetres(d.longitudeOrX, units));
        navY = format(" % 11.2f", navigationMetres(d.latitudeOrY, units));
    } else if (kind == Kind::Ascii) {
        navX = asciiAngle(d.longitudeOrX, "%4d:%07.4f ", "%3d:%07.4f ", 'W', 'E');
        navY = asciiAngle(d.latitudeOrY, "%3d:%07.4f ", "%3d:%07.4f ", 'S', 'N');
        targetX = asciiAngle(t.record.targetX, "%3d:%07.4f ", "%3d:%07.4f ", 'W', 'E');
        targetY = asciiAngle(t.record.targetY, "%3d:%07.4f ", "%3d:%07.4f ", 'S', 'N');
    } else {
        // The CSV log gets signed decimal degrees, 600000 to the degree: -6315000 becomes
        // -10.52500.
        navX = format("%10.5f", static_cast<double>(static_cast<float>(d.longitudeOrX) / 600000.0f));
        navY = format("%10.5f", static_cast<double>(static_cast<float>(d.latitudeOrY) / 600000.0f));
        targetX = format("%10.5f", t.record.targetX / 600000.0);
        targetY = format("%10.5f", t.record.targetY / 600000.0);
    }
    // A position never worked out is left out rather than given as 0.
    if (!t.positionComputed) targetX = targetY = "";
    const char* system = t.record.isSubBottom() ? "Sub-Bottom" : "SideScan";
    std::string line;
    // Year, day of year and time run together: day 60 of 2024 at 14:05 is 20240601405. The longer
    // form adds seconds and milliseconds, 09.250 for second 9 and 50709250 % 1000.
    if (settings_.hiResDateTime == 1) {
        line = format("% 7d, %s, %s,  %04i%03i%02i%02i%02i.%03i,%12s,", t.record.targetNumber, targetX.c_str(),
                      targetY.c_str(), d.year, d.dayOfYear, d.hour, d.minute, d.second,
                      static_cast<int>(d.millisecondsToday % 1000), system);
    } else {
        line = format("% 7d, %s, %s,  %04i%03i%02i%02i,%12s,", t.record.targetNumber, targetX.c_str(), targetY.c_str(),
                      d.year, d.dayOfYear, d.hour, d.minute, system);
    }
    formatLogColumns(kind, line, t, navX, navY);
    return line;
}

void TargetLogs::formatLogColumns(Kind kind, std::string& line, const target& t, const std::string& navX,
                                  const std::string& navY) const {
    const MainSettings& s = settings_;
    const PingRecord& p = *t.mainPing();
    const SonarDataHeader& d = p.data;
    const TargetMeasurement& m = t.measurement;
    const bool subBottom = t.record.isSubBottom();
    // A sub-bottom target gets a blank field, not a missing one, so the later values keep their
    // places.
    auto sideScanOnly = [&](int32_t on, const char* fmt, double v) {
        if (on == 1) line += subBottom ? kTenBlanks : format(fmt, v);
    };
    if (s.channelOutput == 1) line += subBottom ? kElevenBlanks : (p.isPort() ? "      Port," : " Starboard,");
    if (s.logLength == 1) line += format("  % 7.2f,", m.length);
    if (s.logWidth == 1) line += format("  % 7.2f,", m.width);
    if (s.logArea == 1) line += format("  % 7.2f,", m.area);
    sideScanOnly(s.logHeight, "  % 7.2f,", m.height);
    sideScanOnly(s.logShadowLength, "  % 7.2f,", m.shadowLength);
    sideScanOnly(s.logShadowRange, "  % 7.2f,", m.shadowRange);
    // A confirmed bottom takes precedence over the ping's own altitude, which is divided by 1000:
    // 12500 prints as 12.5.
    if (s.logAltitude == 1)
        line += format("  % 7.1f,", t.record.bottomConfirmed ? t.record.confirmedAltitude : d.altitude / 1000.0);
    sideScanOnly(s.logGroundRange, " % 7.1f,", t.record.groundRange);
    // With source 1 the course is printed as a whole number, undivided; otherwise the heading is
    // in hundredths, 27150 giving 271.50.
    if (s.logHeading == 1)
        line += s.headingSource == 1 ? format(" % 7i,", static_cast<int>(d.course)) : format(" % 7.2f,", d.heading / 100.0);
    if (s.logSpeed == 1) line += format(" % 7.1f,", d.speed / 10.0);
    if (s.logSonarPosition == 1) line += format(" %s, %s,", navX.c_str(), navY.c_str());
    sideScanOnly(s.logSlantRange, " % 7.1f,", t.record.slantRange);
    // Keeps the last eight digits so the number fits its width: 123456789 prints as 23456789.
    if (s.logPingNumber == 1) line += format(" % 8d,", static_cast<int>(d.pingNumber % 100000000u));
    if (s.logWaterSpeed == 1) line += format(" % 5d,", t.record.soundSpeed);
    if (s.logPitch == 1) line += format(" % 6.1f,", d.pitch * kAttitudeDegrees);
    if (s.logRoll == 1) line += format(" % 6.1f,", d.roll * kAttitudeDegrees);
    if (s.logNavigationOffsets == 1) {
        const auto& o = t.record.navOffsets;
        line += format(" % 6.2f, % 6.2f, % 6.2f, %7.2f, %7.2f,", o[HeadingOffset], o[PitchOffset], o[RollOffset],
                       o[AftOffset], o[StarboardOffset]);
    }
    if (s.logFilename == 1) line += " " + cleanText(t.record.sourceTextString(), kind) + ",";
    if (s.logRemarks == 1) line += " " + cleanText(t.record.remarksText(), kind) + ",";
    line += "\r\n";
}

bool TargetLogs::write(Kind kind, const target& t) {
    if (!t.mainPing()) return false;
    bool& pending = kind == Kind::Ascii ? asciiHeaderPending : csvHeaderPending;
    const char* errorText = kind == Kind::Ascii ? "ASCII Log Error" : "Excel Log Error";
    const std::string path = logPath(kind);
    auto fail = [&] {
        platform::MessageBoxService::instance().show("Can't create file", errorText, platform::BoxButtons::Ok,
                                                     platform::BoxIcon::Error);
        return false;
    };
    // A FIFO or device named like the log is refused with the log's message, never waited on.
    bool created = false;
    const int fd = platform::openRegularFileToAppend(path, nullptr, &created);
    if (fd < 0) return fail();
    // A log removed while the program runs is created again here and needs its heading again.
    if (created) pending = true;
    std::string text;
    if (pending) {
        if (settings_.logHeaders == 1) text = formatLogHeader(t);
        // Cleared even with headings switched off, so switching them on later adds none until the
        // flag is set again.
        pending = false;
    }
    text += formatLogLine(kind, t);
    size_t done = 0;
    bool ok = true;
    // The system may take only part of the text, so the rest is sent from done onwards. An
    // interrupted call is repeated; a result of 0 counts as a failure, as the loop might otherwise
    // never end.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Reached after a failed write too, so the descriptor is released; an error reported only at
    // closing also makes the whole call fail.
    if (::close(fd) != 0) ok = false;
    return ok ? true : fail();
}

}  // namespace qv::glimmark
