/*
 * Formats the texts of three information windows and avoids doing so when nothing changed. refresh
 * asks the derived class for shownValues, compares the list with the one cached at the last
 * update, and calls update only on a difference; update renews the cache, lets the derived format
 * fill rows_ and raises the changed flag, which stays up until it is cleared from outside. The
 * scheme holds only while shownValues lists every value that format reads: one left out would
 * leave an old text standing.
 */
#include "targets/info/InformationTexts.h"

#include <cstring>

#include "targets/geometry/PingFields.h"
#include "targets/logs/PositionText.h"

namespace qv::glimmark {

namespace {

constexpr const char* kNA = "NA";

// Rows of Target Information.
enum { TiX, TiY, TiAltitude, TiGround, TiSlant, TiNavX, TiNavY, TiHeading, TiPing, TiSystem };
// Rows of Navigation Offsets.
enum { NoX, NoY, NoHeading, NoPitch, NoRoll, NoAft, NoStbd };

std::string metres(double v) { return format("%8.2f", v); }

// Values compared bit for bit, so a value that is not a number counts as unchanged.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
    // The empty test keeps memcmp from being given the null pointer an empty vector may return.
    // Since bits are compared, 0.0 and -0.0 count as different, which costs one needless update at
    // most.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

double headingDegrees(const SonarDataHeader& d, const MainSettings& s) {
    // The course is used as it stands, while the heading is in hundredths of a degree: 12345 gives
    // 123.45.
    return s.headingSource == 1 ? static_cast<double>(d.course) : d.heading / 100.0;
}

}  // namespace

std::string InformationTexts::angleText(double v, char positive, char negative) {
    const DegreesMinutes dm = degreesMinutes(v);
    // The sign of v chooses the letter. The minutes are padded with zeros to seven characters, so
    // 5.5 prints as 05.5000.
    return glimmark::format("%4d : %07.4f %c", dm.degrees, dm.minutes, v < 0 ? negative : positive);
}

void InformationTexts::refresh(const target* t, const MainSettings& settings) {
    if (!t) {
        // The empty texts are written once, when a shown target goes. Before the first target the
        // rows keep the texts of their constructor.
        if (showsTarget_) update(nullptr, settings);
        return;
    }
    const bool hasMain = t->mainPing() != nullptr;
    // The cheap tests come first, so the value list is built only when target and main ping look
    // the same as before. A different target at a reused address is still caught by its values,
    // and if those are equal too the texts would be the same.
    if (!showsTarget_ || t != cachedTarget_ || hasMain != cachedHasMain_ ||
        !sameValues(shownValues(*t, settings), cachedValues_))
        update(t, settings);
}

void InformationTexts::update(const target* t, const MainSettings& settings) {
    showsTarget_ = t != nullptr;
    // Kept only to compare addresses and never dereferenced, so it may outlive the target.
    cachedTarget_ = t;
    cachedHasMain_ = t && t->mainPing();
    cachedValues_ = t ? shownValues(*t, settings) : std::vector<double>{};
    format(t, settings);
    textsChanged_ = true;
    ++updates_;
}

const InfoRow* InformationTexts::row(int valueId) const {
    for (const InfoRow& r : rows_)
        if (r.valueId == valueId) return &r;
    return nullptr;
}

void InformationTexts::set(int index, std::string label, std::string value) {
    // The index is not checked; it must be one of the row enumerators, whose order follows the
    // constructor's list.
    InfoRow& r = rows_[static_cast<size_t>(index)];
    r.label = std::move(label);
    r.value = std::move(value);
}

// ---------------------------------------------------------------------------------------

TargetInfoTexts::TargetInfoTexts()
    : InformationTexts({
          {1031, 1022, "Target Lon:", kNA},
          {1032, 1023, "Target Lat:", kNA},
          {1033, 1008, "Altitude:", kNA},
          {1034, 1009, "Ground Range:", kNA},
          {1035, 1010, "Slant Range:", kNA},
          {1036, 1011, "Navigation Lon:", kNA},
          {1037, 1012, "Navigation Lat:", kNA},
          {1039, 1014, "Heading:", kNA},
          {1047, 1024, "Ping Number:", kNA},
          {1102, 1103, "System Type:", kNA},
      }) {}

// Holds the raw values rather than the texts, including those that only choose a label or a form,
// such as the system type, the heading source and the confirmed flag.
std::vector<double> TargetInfoTexts::shownValues(const target& t, const MainSettings& s) const {
    const TargetRecord& r = t.record;
    std::vector<double> v{r.targetX,
                          r.targetY,
                          t.positionComputed ? 1.0 : 0.0,
                          static_cast<double>(r.bottomConfirmed),
                          r.confirmedAltitude,
                          r.groundRange,
                          r.slantRange,
                          static_cast<double>(r.systemType),
                          static_cast<double>(s.headingSource)};
    // These are appended only when there is a main ping, so the list also changes length when that
    // ping comes or goes.
    if (const PingRecord* p = t.mainPing()) {
        const SonarDataHeader& d = p->data;
        v.insert(v.end(), {static_cast<double>(d.coordinateUnits), static_cast<double>(d.altitude),
                           portByChannel(*p) ? 1.0 : 0.0, static_cast<double>(d.longitudeOrX),
                           static_cast<double>(d.latitudeOrY), headingDegrees(d, s),
                           static_cast<double>(d.pingNumber)});
    }
    return v;
}

void TargetInfoTexts::format(const target* t, const MainSettings& s) {
    // A target without its main ping is treated like no target, since units, navigation and
    // heading all come from that ping's header.
    const PingRecord* p = t ? t->mainPing() : nullptr;
    if (!p) {
        // Nothing to show: the geographic labels, every value "NA".
        set(TiX, "Target Lon:", kNA);
        set(TiY, "Target Lat:", kNA);
        set(TiNavX, "Navigation Lon:", kNA);
        set(TiNavY, "Navigation Lat:", kNA);
        for (int i : {TiAltitude, TiGround, TiSlant, TiHeading, TiPing, TiSystem}) setValue(i, kNA);
        return;
    }
    const TargetRecord& r = t->record;
    const SonarDataHeader& d = p->data;
    const int units = d.coordinateUnits;
    if (units == kUnitsGeographic) {
        set(TiX, "Target Lon:", angleText(r.targetX, 'E', 'W'));
        set(TiY, "Target Lat:", angleText(r.targetY, 'N', 'S'));
        set(TiNavX, "Navigation Lon:", angleText(d.longitudeOrX, 'E', 'W'));
        set(TiNavY, "Navigation Lat:", angleText(d.latitudeOrY, 'N', 'S'));
    } else {
        set(TiX, "Target X:", metres(r.targetX));
        set(TiY, "Target Y:", metres(r.targetY));
        // Only the labels change here; the values are written below, and only for units that can
        // be converted.
        rows_[TiNavX].label = "Navigation X:";
        rows_[TiNavY].label = "Navigation Y:";
        // Navigation in units this window cannot convert keeps the texts it had.
        if (units == kUnitsMillimetres || units == kUnitsDecimetres) {
            setValue(TiNavX, metres(navigationMetres(d.longitudeOrX, units)));
            setValue(TiNavY, metres(navigationMetres(d.latitudeOrY, units)));
        }
    }
    // A position never worked out (a target the views did not draw) is no position.
    if (!t->positionComputed) {
        // Must follow the units branch, which has just written the target position into these two
        // rows.
        setValue(TiX, kNA);
        setValue(TiY, kNA);
    }
    // A confirmed altitude is already in metres and wins; the header's is in millimetres, so 12500
    // shows as 12.50.
    setValue(TiAltitude, metres(r.bottomConfirmed ? r.confirmedAltitude : d.altitude / 1000.0));
    const bool subBottom = isSubBottom(*t);
    // The letter after the range gives the side, P or S. Sub-bottom targets show no ranges, so it
    // goes unused for them.
    const char* side = portByChannel(*p) ? "%8.2f P" : "%8.2f S";
    setValue(TiGround, subBottom ? kNA : glimmark::format(side, r.groundRange));
    setValue(TiSlant, subBottom ? kNA : glimmark::format(side, r.slantRange));
    setValue(TiHeading, metres(headingDegrees(d, s)));
    // Keeps the last eight digits so that the number fits its field: 123456789 shows as 23456789.
    setValue(TiPing, glimmark::format("%8d", static_cast<int>(d.pingNumber % 100000000u)));
    setValue(TiSystem, subBottom ? "Sub-Bottom" : "SideScan");
}

// ---------------------------------------------------------------------------------------

MeasurementTexts::MeasurementTexts()
    : InformationTexts({
          {0, 1067, "X Distance:", "0.0"},
          {0, 1068, "Y Distance:", "0.0"},
          {0, 1069, "Total Distance:", "0.0"},
          {0, 1070, "Length:", "0.0"},
          {0, 1071, "Width;", "0.0"},
          {0, 1072, "Area:", "0.0"},
          {0, 1073, "Shadow Range:", "0.0"},
          {0, 1074, "Shadow Length:", "0.0"},
          {0, 1075, "Height:", "0.0"},
      }) {}

// The system type belongs in the list although it has no row, because it decides whether the
// shadow rows and the height show a value.
std::vector<double> MeasurementTexts::shownValues(const target& t, const MainSettings&) const {
    const TargetMeasurement& m = t.measurement;
    return {m.xDistance, m.yDistance,   m.totalDistance, m.length, m.width, m.area, m.shadowRange,
            m.shadowLength, m.height, static_cast<double>(t.record.systemType)};
}

void MeasurementTexts::format(const target* t, const MainSettings&) {
    if (!t) {
        // The labels never change in this window, so only the values are replaced.
        for (InfoRow& r : rows_) r.value = kNA;
        return;
    }
    const TargetMeasurement& m = t->measurement;
    // Must stay in the order of the constructor's rows, and with as many entries, because the loop
    // pairs them by index.
    const double values[] = {m.xDistance, m.yDistance,   m.totalDistance, m.length, m.width,
                             m.area,      m.shadowRange, m.shadowLength,  m.height};
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i].value = glimmark::format("%8.2f Meters", values[i]);
    // A sub-bottom trace has no shadow.
    if (isSubBottom(*t))
        for (size_t i = 6; i < rows_.size(); ++i) rows_[i].value = kNA;
}

// ---------------------------------------------------------------------------------------

NavOffsetsTexts::NavOffsetsTexts()
    : InformationTexts({
          {1042, 1017, "Lon Offset:", ""},
          {1043, 1018, "Lat Offset:", ""},
          {1044, 1019, "Heading Offset:", ""},
          {1045, 1020, "Pitch Offset:", ""},
          {1046, 1021, "Roll Offset:", ""},
          {1048, 1026, "Aft Offset:", ""},
          {1049, 1027, "Stbd Offset:", ""},
      }) {}

// The units are added only when there is a main ping, so its arrival changes the list's length and
// brings the first two rows up to date.
std::vector<double> NavOffsetsTexts::shownValues(const target& t, const MainSettings&) const {
    std::vector<double> v(t.record.navOffsets.begin(), t.record.navOffsets.end());
    v.push_back(static_cast<double>(t.record.systemType));
    if (const PingRecord* p = t.mainPing()) v.push_back(static_cast<double>(p->data.coordinateUnits));
    return v;
}

void NavOffsetsTexts::format(const target* t, const MainSettings&) {
    if (!t) {
        set(NoX, "Lon Offset:", kNA);
        set(NoY, "Lat Offset:", kNA);
        // Relies on the enumerators from NoHeading to NoStbd being consecutive.
        for (int i = NoHeading; i <= NoStbd; ++i) setValue(i, kNA);
        return;
    }
    const auto& o = t->record.navOffsets;
    auto offset = [&](int entry) { return metres(static_cast<double>(o[static_cast<size_t>(entry)])); };
    const PingRecord* p = t->mainPing();
    // Without a main ping the units are unknown, so the two position offsets cannot be labelled or
    // chosen. The remaining offsets do not depend on units and are still shown below.
    if (!p) {
        set(NoX, "Lon Offset:", kNA);
        set(NoY, "Lat Offset:", kNA);
    } else if (p->data.coordinateUnits == kUnitsGeographic) {
        set(NoX, "Lon Offset:", offset(LonOffset));
        set(NoY, "Lat Offset:", offset(LatOffset));
    } else {
        set(NoX, "X Offset:", offset(XOffset));
        set(NoY, "Y Offset:", offset(YOffset));
    }
    setValue(NoHeading, offset(HeadingOffset));
    setValue(NoPitch, offset(PitchOffset));
    setValue(NoRoll, offset(RollOffset));
    setValue(NoAft, offset(AftOffset));
    // The starboard offset is shown for side scan only.
    setValue(NoStbd, isSubBottom(*t) ? kNA : offset(StarboardOffset));
}

}  // namespace qv::glimmark
