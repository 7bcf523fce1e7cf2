/*
 * Turns sensor values into the text and alarm state of one floating readout. refresh() reformats
 * when the inputs differ from those last formatted and tells its caller whether to redraw;
 * updateText() picks the formatter for the readout's kind. Each formatter shows "NA" where a
 * needed value is missing, except pitch and roll, which are printed as they come. Limits are
 * compared in metres or degrees, whatever unit the text shows.
 */
#include "dialogs/alerts/FloatingReadout.h"

#include <cstdarg>
#include <cstdio>

#include "common/survey/SurveyUnits.h"

namespace qv {

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format.
std::string print(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string print(const char* format, ...) {
    char text[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

constexpr double kYardsPerMetre = 1.09361;

}  // namespace

FloatingReadout::FloatingReadout(ReadoutKind kind, SystemType systemType)
    : kind_(kind), systemType_(systemType), traits_(frameTraits(systemType)) {
    if (kind_ == ReadoutKind::PitchRoll) {
        rows_[0].label = "Pitch:";
        rows_[1].label = "Roll:";
    }
}

bool FloatingReadout::refresh(const ReadoutInputs& inputs, const AlertSettings& alerts) {
    if (formatted_ != inputs) updateText(inputs, alerts);
    // The flag is handed out once and cleared, so one change of text leads to one redraw.
    const bool redraw = redrawPending_;
    redrawPending_ = false;
    return redraw;
}

void FloatingReadout::updateText(const ReadoutInputs& inputs, const AlertSettings& alerts) {
    // Cleared first because the formatters return early on unknown values; otherwise an old alarm
    // would stay red beside "NA".
    for (Row& r : rows_) r.alarm = false;
    switch (kind_) {
        case ReadoutKind::Altitude: altitude(inputs, alerts); break;
        case ReadoutKind::Depth: depth(inputs, alerts); break;
        case ReadoutKind::IceDraft: iceDraft(inputs); break;
        case ReadoutKind::PitchRoll: pitchRoll(inputs, alerts); break;
        case ReadoutKind::WaterDepth: waterDepth(inputs); break;
    }
    formatted_ = inputs;
    redrawPending_ = true;
}

// Ten metres read as 32.8 feet or 10.9 yards. An unknown unit code returns false and leaves the
// previous text standing.
bool FloatingReadout::surveyDistance(const char* head, double metres, int32_t units) {
    std::string& text = rows_[0].text;
    switch (units) {
        case SurveyUnitsMetres: text = print("%s %6.1f Meters", head, metres); return true;
        case SurveyUnitsFeet: text = print("%s %6.1f Feet", head, metres * kFeetPerMetre); return true;
        case SurveyUnitsYards: text = print("%s %6.1f Yards", head, metres * kYardsPerMetre); return true;
        default: return false;
    }
}

void FloatingReadout::altitude(const ReadoutInputs& in, const AlertSettings& alerts) {
    // Thousandths of a metre become metres: 12500 gives 12.5.
    const double a = in.altitude / 1000.0;
    std::string& text = rows_[0].text;
    if (traits_.iceReadouts) windowText_ = "Ice Clearance";
    if (a <= 0) {
        // No altitude: nothing to judge.
        text = traits_.iceReadouts ? "Ice Clearance: NA" : "Altitude: NA";
        return;
    }
    if (traits_.iceReadouts) {
        // The array offset is in feet, so it is subtracted after the conversion.
        const double clearance = a * kFeetPerMetre - in.arrayOffset;
        text = clearance > 0 ? print("Ice Clearance:%6.1f Feet", clearance) : "Ice Clearance: NA";
    } else if (traits_.surveyUnitLengths) {
        surveyDistance("Altitude:", a, in.depthUnits);
    } else {
        text = print("Altitude: %6.1f Meters", a);
    }
    // Judged on the altitude itself, not on the ice clearance, and strictly: an altitude equal to
    // the limit raises no alarm.
    rows_[0].alarm = alerts.altitudeEnable && static_cast<double>(alerts.altitudeLevel) > a;
}

std::optional<double> FloatingReadout::depthOf(const ReadoutInputs& in) const {
    return knownDepth(depthRule(systemType_, in.bathymetric), in.depth, in.depthFlagged);
}

void FloatingReadout::depth(const ReadoutInputs& in, const AlertSettings& alerts) {
    std::string& text = rows_[0].text;
    // The status line and the depth alarm know the depth by the same rule.
    const std::optional<double> known = depthOf(in);
    if (!known) {
        text = "Depth: NA";
        return;
    }
    const double d = *known;
    if (traits_.iceReadouts) {
        // The sensor offset is also in feet; a result at or above the surface, zero or less, shows
        // as "NA".
        const double top = d * kFeetPerMetre - in.pressureSensorOffset;
        text = top > 0 ? print("Depth (top of sail):%6.1f Feet", top) : "Depth: NA";
    } else if (traits_.surveyUnitLengths) {
        surveyDistance("Depth:", d, in.depthUnits);
    } else {
        text = print("Depth: %6.1f Meters", d);
    }
    // Red exactly while the depth alarm sounds for this depth (it opens this readout).
    rows_[0].alarm = (alerts.depthEnable && d > static_cast<double>(alerts.depthLevel)) ||
                     (alerts.minDepthEnable && static_cast<double>(alerts.minDepthLevel) > d);
}

void FloatingReadout::iceDraft(const ReadoutInputs& in) {
    const double a = in.altitude / 1000.0;
    const double d = in.depth;
    std::string& text = rows_[0].text;
    // Set first, so that the early return and a negative draft both leave "NA".
    text = "Ice Draft: NA";
    if (a <= 0 || d <= 0) return;
    const double clearance = a * kFeetPerMetre - in.arrayOffset;
    // With depth 100 m, altitude 50 m and offsets of 10 ft for the sensor and 4 ft for the array,
    // the clearance is about 160 ft and the draft 328 - 10 - 160, about 158 ft.
    const double draft = d * kFeetPerMetre - in.pressureSensorOffset - clearance;
    if (draft >= 0) text = print("Ice Draft:%6.1f Feet", draft);
}

void FloatingReadout::pitchRoll(const ReadoutInputs& in, const AlertSettings& alerts) {
    const double pitch = in.pitch * kDegreesPerUnit;
    const double roll = in.roll * kDegreesPerUnit;
    rows_[0].text = print("% 6.1f", pitch);
    rows_[1].text = print("% 6.1f", roll);
    const double pitchLimit = alerts.pitchLevel;
    const double rollLimit = alerts.rollLevel;
    // The limit holds on both sides: at 15 degrees, 15.1 and -15.1 alarm, while 15 does not.
    rows_[0].alarm = alerts.pitchEnable && (pitch > pitchLimit || pitch < -pitchLimit);
    rows_[1].alarm = alerts.rollEnable && (roll > rollLimit || roll < -rollLimit);
}

void FloatingReadout::waterDepth(const ReadoutInputs& in) {
    const double a = in.altitude / 1000.0;
    const std::optional<double> d = depthOf(in);
    std::string& text = rows_[0].text;
    // The sum needs both parts, so a missing or zero altitude or depth leaves no water depth to
    // show.
    if (a <= 0 || !d || *d <= 0) {
        text = "Water Depth: NA";
        return;
    }
    // Depth below the surface plus height above the bottom: 30 m and 12.5 m give 42.5 m.
    const double w = a + *d;
    if (traits_.surveyUnitLengths) surveyDistance("Water Depth:", w, in.depthUnits);
    else text = print("Water Depth:%6.1f Meters", w);
}

}  // namespace qv
