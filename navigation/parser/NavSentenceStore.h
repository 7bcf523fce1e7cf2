/*
 * Holds plain data, one struct per sentence kind, gathered at the end in a single aggregate that a
 * parser reaches through its job. The NMEA parsers write a struct only once the required fields of
 * a sentence have been read, so a rejected sentence leaves the earlier one in place. The same
 * values are then offered to a NavValueRecord, which ranks sources and checks ranges on its own,
 * so a value found here may be one that the record refused. Nothing here locks or ages: old fields
 * stay until the next sentence of that kind.
 */
#pragma once
// The fields of the last successful parse of each sentence kind, each with the seconds of
// the message that carried it (0 until one was parsed). Time synchronisation reads the
// time-bearing ones; a new parse of a kind changes its `seconds`.

#include <array>
#include <cstdint>

namespace qv::nav {

// A time of day as the sentence gave it; only in-range times are kept.
struct SentenceTime {
    int hour = 0;
    int minute = 0;
    // Keeps the fraction of a second, while the FixTime handed to the value record has whole
    // seconds only.
    float second = 0.0f;
};

// Angles stay in the sentence's own form with the hemisphere letter apart: 4807.038 and 'N' is 48
// degrees 7.038 minutes. nmeaToUnits makes the signed value for the record.
struct GllFields {
    int32_t seconds = 0;
    double latitude = 0.0;  // ddmm.mmmm
    char northSouth = 0;
    double longitude = 0.0;  // dddmm.mmmm
    char eastWest = 0;
    SentenceTime time;
};

struct GgaFields {
    int32_t seconds = 0;
    SentenceTime time;
    double latitude = 0.0;
    char northSouth = 0;
    double longitude = 0.0;
    char eastWest = 0;
    // Stays -1 when the field could not be read, so a quality of 0 that was really sent can be
    // told from none.
    int fixQuality = -1;
};

struct GgkFields {
    int32_t seconds = 0;
    SentenceTime time;
    int month = 0;
    int day = 0;
    int year = 0;  // four digits
    double latitude = 0.0;
    char northSouth = 0;
    double longitude = 0.0;
    char eastWest = 0;
    char quality = 0;
    int satellites = 0;
    float dilution = 0.0f;
    float height = 0.0f;
};

// Only the time is required. The scan of the rest stops at the first bad field and the later ones
// keep their 0, so a year of 0 means that none was reached.
struct ZdaFields {
    int32_t seconds = 0;
    SentenceTime time;
    int day = 0;
    int month = 0;
    int year = 0;  // four digits
    int zoneHours = 0;
    int zoneMinutes = 0;
};

// True course and knots are required; the two flags tell a magnetic course or km/h value of 0 from
// one that was not sent.
struct VtgFields {
    int32_t seconds = 0;
    float trueCourse = 0.0f;
    bool magneticPresent = false;
    float magneticCourse = 0.0f;
    float knots = 0.0f;
    bool kmhPresent = false;
    float kmh = 0.0f;
};

// GXY and GGU: grid coordinates in metres.
struct GridFields {
    int32_t seconds = 0;
    double first = 0.0;
    char firstTag = 0;
    double second = 0.0;
    char secondTag = 0;
    // When false, `time` still holds what an earlier sentence gave, so test this before using it.
    bool timePresent = false;
    SentenceTime time;
};

struct EvtFields {
    static constexpr int kMaxTexts = 10;
    // 80 characters and a NUL; readText stops at this limit too.
    static constexpr int kTextSize = 81;
    int32_t seconds = 0;
    char eventChar = 0;
    // Entries 0 to textCount - 1 of `texts` are filled; the first is the one offered as
    // annotation.
    int textCount = 0;
    std::array<std::array<char, kTextSize>, kMaxTexts> texts{};
};

struct EmaFields {
    int32_t seconds = 0;
    int number = 0;
    std::array<char, EvtFields::kTextSize> text{};
};

struct HdgFields {
    int32_t seconds = 0;
    float heading = 0.0f;
    float deviation = 0.0f;
    char deviationDirection = 0;  // 0 when absent
    float variation = 0.0f;
    char variationDirection = 0;
    float trueHeading = 0.0f;  // heading with deviation and variation applied
};

// Updated in place rather than replaced: when speedPresent or coursePresent is false, knots or
// course may still be the value of an earlier sentence.
struct RmcFields {
    int32_t seconds = 0;
    SentenceTime time;
    char status = 0;
    double latitude = 0.0;
    char northSouth = 0;
    double longitude = 0.0;
    char eastWest = 0;
    bool speedPresent = false;
    float knots = 0.0f;
    bool coursePresent = false;
    float course = 0.0f;
    bool datePresent = false;
    int day = 0;
    int month = 0;
    int year = 0;  // two digits, as sent
    float variation = 0.0f;
    char variationDirection = 0;
};

struct RmaFields {
    int32_t seconds = 0;
    char status = 0;
    double latitude = 0.0;
    char northSouth = 0;
    double longitude = 0.0;
    char eastWest = 0;
    float timeDifferenceA = 0.0f;
    float timeDifferenceB = 0.0f;
    float knots = 0.0f;
    float course = 0.0f;
    float variation = 0.0f;
    char variationDirection = 0;
};

// `speed` is kept as sent, in the unit that speedUnit names; the conversion to knots is made only
// for the value record.
struct OsdFields {
    int32_t seconds = 0;
    float heading = 0.0f;
    char status = 0;
    float course = 0.0f;
    char courseReference = 0;
    float speed = 0.0f;
    char speedReference = 0;
    float set = 0.0f;
    float drift = 0.0f;
    char speedUnit = 0;
};

struct MtwFields {
    int32_t seconds = 0;
    float temperature = 0.0f;
};

struct HdtFields {
    int32_t seconds = 0;
    float heading = 0.0f;
};

struct DptFields {
    int32_t seconds = 0;
    float depth = 0.0f;
    // Stored as sent; it is not added to the depth offered to the record.
    float offset = 0.0f;
};

struct DbtFields {
    int32_t seconds = 0;
    float feet = 0.0f;
    float metres = 0.0f;
    float fathoms = 0.0f;
};

// Every RKC field is optional; bit k of `present` says field k (in RkcField order) was read.
enum class RkcField : int {
    // The order fixes the bit numbers in RkcFields::present, Time being bit 0 and Depth bit 10. A
    // new field shifts those after it, Count must stay last, and the mask has room for 32.
    Time, Day, Month, Year, Flag, Latitude, Longitude, Heading, Pitch, Roll, Depth, Altitude,
    Speed, ValueA, ValueB, SoundSpeed, ValueC, WaterTemperature, Count
};

struct RkcFields {
    int32_t seconds = 0;
    uint32_t present = 0;
    SentenceTime time;
    int day = 0;
    int month = 0;
    int year = 0;
    char flag = 0;
    double latitude = 0.0;  // signed decimal degrees
    double longitude = 0.0;
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float depth = 0.0f;
    float altitude = 0.0f;
    float speed = 0.0f;
    float valueA = 0.0f;
    float valueB = 0.0f;
    float soundSpeed = 0.0f;
    float valueC = 0.0f;
    float waterTemperature = 0.0f;

    // For Depth this shifts `present` right by 10 and tests the lowest bit. Ask before using a
    // field, since a plain 0 does not show whether it was read.
    bool has(RkcField f) const { return (present >> static_cast<int>(f)) & 1u; }
    bool timeValid() const { return has(RkcField::Time); }
    bool dateValid() const { return has(RkcField::Day) && has(RkcField::Month) && has(RkcField::Year); }
};

struct PsimssbFields {
    int32_t seconds = 0;
    char field5 = 0;
    char field6 = 0;
    float field8 = 0.0f;
    float field9 = 0.0f;
    float field10 = 0.0f;
};

struct PsimsnsFields {
    int32_t seconds = 0;
    float field8 = 0.0f;
};

struct PixseAtitudFields {
    int32_t seconds = 0;
    float roll = 0.0f;
    float pitch = 0.0f;
};

struct PixsePositiFields {
    int32_t seconds = 0;
    double latitude = 0.0;  // signed decimal degrees
    double longitude = 0.0;
    float altitude = 0.0f;  // negative: depth
};

struct PixseLogdvlFields {
    int32_t seconds = 0;
    float soundSpeed = 0.0f;
    float secondValue = 0.0f;
    float altitude = 0.0f;
};

struct PixseSpeedFields {
    int32_t seconds = 0;
    float east = 0.0f;
    float north = 0.0f;
    float up = 0.0f;
    float knots = 0.0f;
    float course = 0.0f;
};

struct PixseDepinFields {
    int32_t seconds = 0;
    float depth = 0.0f;
    SentenceTime time;
};

struct PixseTimeFields {
    int32_t seconds = 0;
    SentenceTime time;
};

struct NavSentenceStore {
    GllFields gll;
    GgaFields gga;
    GgkFields ggk;
    ZdaFields zda;
    VtgFields vtg;
    GridFields gxy;
    // Separate from gxy though the type is the same; a GXY sentence read under kOptionGxyAsGgu
    // lands here.
    GridFields ggu;
    EvtFields evt;
    EmaFields ema;
    HdgFields hdg;
    RmcFields rmc;
    RmaFields rma;
    OsdFields osd;
    MtwFields mtw;
    HdtFields hdt;
    DptFields dpt;
    DbtFields dbt;
    RkcFields rkc;
    PsimssbFields psimssb;
    PsimsnsFields psimsns;
    PixseAtitudFields atitud;
    PixsePositiFields positi;
    PixseLogdvlFields logdvl;
    PixseSpeedFields speed;
    PixseDepinFields depin;
    PixseTimeFields time;
};

}  // namespace qv::nav
