/*
 * Turns the latest ping of the display document into an array of texts and tells where each text
 * stands on the strip. loadSettings gathers the ping and the settings. The static format then
 * writes in two stages: first the labels, position, course, speed, date and time, then the values
 * of the sensor set, which may replace texts of the first stage. The sensor set is a frame trait
 * of the system type and also picks the table in statusPageLayout. Both sides share the text
 * indexes, so they must change together. A flag tells takeRepaint that the texts were formatted
 * again.
 */
#include "pages/proppageStatusAlt.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "common/survey/ActiveSurveySource.h"
#include "core/app/FrameTraits.h"
#include "core/clock/TimeStamp.h"
#include "core/settings/GeneralSettings.h"
#include "display/document/CSubBottomData.h"

namespace qv {
namespace {

constexpr double kFeetPerMetre = 3.2808399;
constexpr double kYardsPerMetre = 1.0936100;
constexpr const char* kNA = " NA";

// The result is cut to 127 characters, since vsnprintf stops at the buffer's size and still ends
// the text.
[[gnu::format(printf, 1, 2)]] std::string print(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Whole degrees and decimal minutes of a value in ten-thousandths of an arc minute.
std::string degreesMinutes(int32_t value, char positive, char negative) {
    // Widened to 64 bits first, because the lowest int32_t has no positive counterpart in 32 bits.
    const int64_t v = std::llabs(static_cast<int64_t>(value));
    // A degree is 60 minutes of 10000 units. For -27150000 this gives 45 degrees and a rest of
    // 150000, thus 15.0000 minutes and the negative letter. Four decimals hold the rest exactly,
    // so the minutes never round up to 60.
    const int64_t degrees = v / 600000;
    const double minutes = static_cast<double>(v - degrees * 600000) / 10000.0;
    return print("%4d : %07.4f %c", static_cast<int>(degrees), minutes, value < 0 ? negative : positive);
}

// The date arrives as year and day of the year; a day below 1 or a year before 1991 counts as no
// date. With month 3, day 5 of 2023 the formats 1 to 4 give "Mar. 05, 2023", " 3/05/2023",
// "2023/03/05" and " 5/03/2023".
std::string dateText(const LatestValues& l) {
    const int year = l.dateTime[0];
    const int day = l.dateTime[1];
    if (day < 1 || year < 1991) return kNA;
    int dayOfMonth = 0;
    const int month = static_cast<int>(monthFromDayOfYear(day, year, dayOfMonth) & 0xFFFFFFFF);
    static constexpr const char* kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.",
                                              "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    switch (l.dateFormat) {
        // The month is checked here because it indexes the name table; the numeric formats print
        // it as it is.
        case 1: return print("%s %02d, %04d", month >= 1 && month <= 12 ? kMonths[month - 1] : "", dayOfMonth, year);
        case 2: return print("%2d/%02d/%04d", month, dayOfMonth, year);
        case 3: return print("%4d/%02d/%02d", year, month, dayOfMonth);
        case 4: return print("%2d/%02d/%04d", dayOfMonth, month, year);
        default: return kNA;
    }
}

// One negative field is enough to make the whole time " NA"; midnight, all zeros, is a valid time.
std::string timeText(const LatestValues& l) {
    const int hour = l.dateTime[2], minute = l.dateTime[3], second = l.dateTime[4];
    if (hour < 0 || minute < 0 || second < 0) return kNA;
    return print("%2d:%02d:%02d", hour, minute, second);
}

// Writes sensor values into the texts of one format call. It holds references to the texts, the
// ping and the settings, so it must not outlive them.
class SensorTexts {
public:
    SensorTexts(proppageStatusAlt::Texts& t, const LatestValues& l, const StatusPageSettings& s) : t_(t), l_(l), s_(s) {}

    // Hundredths of a degree: 12345 shows as 123.5 or 123.4 by rounding, 36000 still shows as
    // 360.0, and a greater value means no heading.
    void heading() { set(10, l_.heading > 36000 ? kNA : print("% 5.1f", l_.heading / 100.0)); }
    // 32768 units are 180 degrees, so 16384 shows as 90.0. There is no value that stands for a
    // missing angle.
    void pitchRoll() {
        set(14, print("% 6.1f", l_.pitch * 180.0 / 32768.0));
        set(15, print("% 6.1f", l_.roll * 180.0 / 32768.0));
    }
    // The altitude comes in thousandths of the shown unit: 12500 shows as 12.5. Zero counts as no
    // altitude, unlike a depth of zero, which is shown.
    void altitude(const char* format = "% 6.1f") { set(11, l_.altitude > 0 ? print(format, l_.altitude / 1000.0) : kNA); }
    // These two places are in several layouts but get no value, so they are blanked.
    void emptySpare() {
        set(16, "");
        set(18, "");
    }
    // Pressure or depth by the pressure source; a negative depth shows " NA" unless `negative`.
    // Returns the source that was shown.
    int32_t pressureOrDepth(bool negative) {
        // Label and value are set together in each case, so a changed source never leaves the old
        // label beside a new value.
        switch (s_.pressureSource) {
            case 1:
                set(17, "Pressure:");
                set(19, print("% 8.3f", l_.pressure / 1000.0));
                break;
            case 2:
                set(17, "Depth:");
                set(19, l_.depth >= 0 || negative ? print("% 7.1f", static_cast<double>(l_.depth)) : kNA);
                break;
            default:
                set(17, "");
                set(19, "");
                break;
        }
        // The ice layout needs the source to decide whether it can work out its own value from the
        // depth.
        return s_.pressureSource;
    }
    // The index is not checked and must lie within 0 to kTexts - 1.
    void set(int i, std::string text) { t_[static_cast<size_t>(i)] = std::move(text); }

    proppageStatusAlt::Texts& t_;
    const LatestValues& l_;
    const StatusPageSettings& s_;
};

bool sonarSensorsLabel(SystemType t) {
    return frameTraits(t).statusPageSonarSensors;
}

}  // namespace

// Each entry is a text index, then x and y. The tables are function statics, so the returned
// reference stays valid. A text that format writes but a table leaves out is simply not placed.
const std::vector<StatusTextPlace>& statusPageLayout(StatusPageSensors sensors) {
    // Three rows: headings at y 3, then the two value rows at y 30 and 56.
    static const std::vector<StatusTextPlace> standard = {
        {28, 195, 3}, {29, 730, 3},
        {0, 4, 30}, {2, 40, 30}, {4, 188, 30}, {6, 252, 30}, {20, 328, 30}, {22, 380, 30}, {8, 585, 30},
        {10, 660, 30}, {12, 745, 30}, {14, 795, 30}, {16, 865, 30}, {18, 935, 30},
        {1, 4, 56}, {3, 40, 56}, {5, 188, 56}, {7, 252, 56}, {21, 328, 56}, {23, 380, 56}, {9, 585, 56},
        {11, 660, 56}, {13, 745, 56}, {15, 795, 56}, {17, 865, 56}, {19, 935, 56}};
    // Against the standard table, the altitude pair 9 and 11 moves to the right end above 17 and
    // 19, and the spare pair 16 and 18 takes its former place under the heading.
    static const std::vector<StatusTextPlace> split = {
        {28, 195, 3}, {29, 550, 3},
        {0, 4, 30}, {2, 40, 30}, {4, 188, 30}, {6, 252, 30}, {20, 328, 30}, {22, 380, 30}, {8, 505, 30},
        {10, 580, 30}, {12, 665, 30}, {14, 715, 30}, {9, 865, 30}, {11, 935, 30},
        {1, 4, 56}, {3, 40, 56}, {5, 188, 56}, {7, 252, 56}, {21, 328, 56}, {23, 380, 56}, {16, 505, 56},
        {18, 580, 56}, {13, 665, 56}, {15, 715, 56}, {17, 865, 56}, {19, 935, 56}};
    // Of the sensor texts only the altitude pair is placed, and the sensor heading 29 is left out
    // with the rest.
    static const std::vector<StatusTextPlace> altitude = {
        {28, 195, 3},
        {0, 4, 30}, {2, 40, 30}, {4, 188, 30}, {6, 252, 30}, {20, 328, 30}, {22, 380, 30}, {9, 865, 30}, {11, 935, 30},
        {1, 4, 56}, {3, 40, 56}, {5, 188, 56}, {7, 252, 56}, {21, 328, 56}, {23, 380, 56}};
    // Date and time move to the left end. The pair 0 and 2 carries the ice value here, so its
    // partner 1 and 3 of the position is left out.
    static const std::vector<StatusTextPlace> ice = {
        {28, 180, 3}, {29, 720, 3},
        {20, 4, 30}, {22, 56, 30}, {4, 188, 30}, {6, 258, 30}, {0, 328, 30}, {2, 386, 30}, {8, 585, 30},
        {10, 660, 30}, {12, 745, 30}, {14, 795, 30}, {16, 865, 30}, {18, 935, 30},
        {21, 4, 56}, {23, 56, 56}, {5, 188, 56}, {7, 258, 56}, {17, 328, 56}, {19, 386, 56}, {9, 585, 56},
        {11, 660, 56}, {13, 745, 56}, {15, 795, 56}};
    // Eight texts without headings; format gives most of them a new meaning for this layout.
    static const std::vector<StatusTextPlace> iceDraft = {
        {20, 4, 30}, {22, 190, 30}, {4, 280, 30}, {6, 450, 30},
        {21, 4, 56}, {23, 190, 56}, {5, 280, 56}, {7, 450, 56}};
    static const std::vector<StatusTextPlace> none;
    switch (sensors) {
        case StatusPageSensors::Towfish:
        case StatusPageSensors::SurveyUnits: return standard;
        case StatusPageSensors::TowfishSplit: return split;
        case StatusPageSensors::AltitudeOnly: return altitude;
        case StatusPageSensors::Ice: return ice;
        case StatusPageSensors::IceDraft: return iceDraft;
        case StatusPageSensors::None: break;
    }
    return none;
}

// The texts persist between calls: one that the sensor set's case does not write keeps its earlier
// content. The shared part must run before the switch on the sensors, as the ice cases overwrite
// some of its texts.
void proppageStatusAlt::format(Texts& t, SystemType systemType, const LatestValues& l, const StatusPageSettings& s) {
    SensorTexts x(t, l, s);
    // The fixed labels.
    x.set(4, "Course:");
    x.set(5, "Speed:");
    x.set(8, "Heading:");
    x.set(9, "Altitude:");
    x.set(12, "Pitch:");
    x.set(13, "Roll:");
    x.set(20, "Date:");
    x.set(21, "Time:");
    x.set(28, "Navigation");
    x.set(29, sonarSensorsLabel(systemType) ? "Sonar Sensors" : "Towfish Sensors");

    // Position by the coordinate kind.
    switch (l.coordinateUnits) {
        case 1:
            x.set(0, "X:");
            x.set(1, "Y:");
            x.set(2, print("%ld mm", static_cast<long>(l.positionX)));
            x.set(3, print("%ld mm", static_cast<long>(l.positionY)));
            break;
        case 3:
            x.set(0, "X:");
            x.set(1, "Y:");
            // Kind 3 counts in tenths: 12345 shows as 1234.5 M.
            x.set(2, print("%.1f M", l.positionX / 10.0));
            x.set(3, print("%.1f M", l.positionY / 10.0));
            break;
        case 2:
            x.set(0, "Lat:");
            x.set(1, "Lon:");
            // Latitude is the Y value and longitude the X value, so the order is swapped against
            // the X and Y kinds.
            x.set(2, degreesMinutes(l.positionY, 'N', 'S'));
            x.set(3, degreesMinutes(l.positionX, 'E', 'W'));
            break;
        default:
            x.set(0, "Lat:");
            x.set(1, "Lon:");
            x.set(2, kNA);
            x.set(3, kNA);
            break;
    }
    x.set(6, l.courseValid ? print("% .2f", static_cast<double>(l.course)) : kNA);
    x.set(7, l.speedValid ? print("% .2f", static_cast<double>(l.speed)) : kNA);
    x.set(22, dateText(l));
    x.set(23, timeText(l));

    const StatusPageSensors sensors = frameTraits(systemType).statusPage;
    switch (sensors) {
        case StatusPageSensors::Towfish:
            x.heading();
            x.altitude();
            x.pitchRoll();
            x.emptySpare();
            if (frameTraits(systemType).statusPageSonarDepth) {
                x.set(17, "Depth:");
                // Here the ping's own flag decides, not the sign, so a negative depth marked valid
                // is shown.
                x.set(19, l.depthOrPressureValid == 1 ? print("% 7.1f", static_cast<double>(l.depth)) : kNA);
            } else {
                x.pressureOrDepth(false);
            }
            break;
        case StatusPageSensors::TowfishSplit:
            x.heading();
            x.pitchRoll();
            x.altitude();
            x.emptySpare();
            x.pressureOrDepth(true);
            break;
        case StatusPageSensors::AltitudeOnly:
            x.altitude();
            break;
        case StatusPageSensors::Ice: {
            x.set(0, "Ice:");
            x.heading();
            x.altitude("% 5.1f");
            x.pitchRoll();
            x.emptySpare();
            // Runs after the position was written, because texts 0 and 2 are taken over. A
            // pressure source gives no depth to work from, hence " NA"; with neither source the
            // value is blank.
            const int32_t source = x.pressureOrDepth(false);
            if (source == 1) {
                x.set(2, kNA);
            } else if (source == 2) {
                // Scaled by 1000 to match the altitude. With depth 30, offset 2 and altitude
                // 22000, g is 32000 and the shown value is 10000 * 0.0011 = 11.0. An altitude of
                // zero or one not below g shows " NA".
                const double g = (static_cast<double>(s.navigationDepthOffset) + l.depth) * 1000.0;
                x.set(2, g > l.altitude && l.altitude > 0 ? print("% 7.1f", (g - l.altitude) * 0.0011) : kNA);
            } else {
                x.set(2, "");
            }
            break;
        }
        case StatusPageSensors::IceDraft: {
            x.set(4, "Ice Draft (feet):");
            // Altitude and depth are brought to feet before the offsets, which are in feet, come
            // off. Altitude 10000 with array offset 2 gives a clearance of 30.8; depth 15 with
            // sensor offset 1 gives 48.2; the draft is the difference, 17.4.
            const double clearance = l.altitude / 1000.0 * kFeetPerMetre - s.arrayOffset;
            const double depthFeet = l.depth * kFeetPerMetre - s.pressureSensorOffset;
            x.set(20, "Ice Clearance (feet):");
            x.set(22, clearance >= 0 ? print("% 5.1f", clearance) : kNA);
            // The layout places 5 and 7 below the draft, so the speed written earlier must be
            // blanked.
            x.set(5, "");
            x.set(7, "");
            x.set(21, "Depth (feet):");
            x.set(23, depthFeet >= 0 ? print("% 7.1f", depthFeet) : kNA);
            const double draft = depthFeet - clearance;
            x.set(6, draft >= 0 ? print("% 7.1f", draft) : kNA);
            break;
        }
        case StatusPageSensors::SurveyUnits: {
            x.heading();
            x.pitchRoll();
            x.emptySpare();
            x.set(17, "Depth:");
            // Another units value leaves the altitude and depth as they were.
            if (s.depthUnits < 0 || s.depthUnits > 2) break;
            // The altitude is turned into metres first, then scaled: 10000 shows as 10.0, as 32.8
            // in feet or 10.9 in yards.
            const double altitudeFactor = s.depthUnits == 1 ? kFeetPerMetre : s.depthUnits == 2 ? kYardsPerMetre : 1.0;
            const double depthFactor = s.depthUnits == 1 ? 3.28084 : s.depthUnits == 2 ? 1.09361 : 1.0;
            x.set(11, l.altitude > 0 ? print("% 6.1f", l.altitude / 1000.0 * altitudeFactor) : kNA);
            x.set(19, l.depth >= 0 ? print("% 7.1f", l.depth * depthFactor) : kNA);
            break;
        }
        case StatusPageSensors::None:
            break;
    }
}

proppageStatusAlt::proppageStatusAlt(SystemType systemType, CSubBottomData* document, StatusPageSources sources)
    : systemType_(systemType),
      sensors_(frameTraits(systemType).statusPage),
      document_(document),
      sources_(std::move(sources)) {
    // The document may be null. The fields are already set at this point, which loadSettings
    // relies on.
    if (document_) document_->registerPage(PageSlot::StatusAlt, this);
    loadSettings();
    // loadSettings raised the flag; clearing it means that the first formatting asks for no
    // repaint.
    repaintPending_ = false;
}

// The document must outlive the page, since it is called here to drop its registration.
proppageStatusAlt::~proppageStatusAlt() {
    if (document_) document_->unregisterPage(this);
}

// Read anew for each formatting pass, so a changed setting shows with the next one. The pointers
// in the sources must stay valid as long as the page.
StatusPageSettings proppageStatusAlt::settings() const {
    StatusPageSettings s;
    if (sources_.general) {
        s.pressureSource = sources_.general->PressureSource.load();
        s.arrayOffset = sources_.general->arrayOffset.load();
        s.pressureSensorOffset = sources_.general->pressureSensorOffset.load();
    }
    // Tested first because calling an empty std::function throws.
    if (sources_.navigationDepthOffset) s.navigationDepthOffset = sources_.navigationDepthOffset();
    // The survey's units matter only to the survey edition's layout: no survey read per ping
    // for the others.
    if (sensors_ == StatusPageSensors::SurveyUnits && sources_.surveys)
        if (const std::optional<SurveyRecord> survey = sources_.surveys->getActiveSurvey())
            s.depthUnits = survey->depthUnits;
    return s;
}

// Without a document the texts are formatted from default values. This touches no window, so it
// can run for every ping.
void proppageStatusAlt::loadSettings() {
    const LatestValues latest = document_ ? document_->latest() : LatestValues{};
    format(texts_, systemType_, latest, settings());
    repaintPending_ = true;
}

// Reading clears the flag, so several pings between two calls lead to a single repaint.
bool proppageStatusAlt::takeRepaint() {
    const bool pending = repaintPending_;
    repaintPending_ = false;
    return pending;
}

const std::vector<StatusTextPlace>& proppageStatusAlt::layout() const {
    return statusPageLayout(sensors_);
}

}  // namespace qv
