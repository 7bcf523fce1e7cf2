#pragma once
// The latest navigation values of one input route, each in a numbered slot with its own
// validity, current source and age. Parsers offer values together with the source that
// produced them; a slot takes a value when its source ranks at least as high as the one
// it holds, or when that one has gone quiet.

#include "navigation/parser/NavSourceDescriptor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::nav {

enum class PositionKind : int { Geographic = 0, Grid = 1 };

// Grid units codes, as a ping header's coordinate units carry them.
inline constexpr int kGridUnitsMillimetres = 1;
inline constexpr int kGridUnitsDecimetres = 3;

// Largest mark number a header can carry; from this value on the count restarts at 1.
inline constexpr int32_t kMarkNumberLimit = 1048500;
inline constexpr int kAnnotationSize = 40;  // 39 characters and a NUL
inline constexpr int kAnnotationTableWords = 32;

struct FixTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Month, day and four-digit year of a fix; all 0 when the source gives no date.
struct FixDate {
    int month = 0;
    int day = 0;
    int year = 0;
};

// The current source of a slot and its age.
struct NavSlotState {
    int16_t timeout = 0;  // seconds until the value expires; 0 means 10 s, negative never
    NavSourceDescriptor source{};
    int32_t lastAccepted = 0;  // seconds of the last accepted descriptor; 0 = none
    uint32_t acceptCount = 0;
};

struct NavValues {
    PositionKind positionKind = PositionKind::Geographic;
    // Geographic: minutes of arc x 10000, east and north positive.
    int32_t longitude = 0;
    int32_t latitude = 0;
    int16_t fixHour = 0;
    int16_t fixMinute = 0;
    int16_t fixSecond = 0;
    int16_t fixMonth = 0;
    int16_t fixDay = 0;
    int16_t fixYear = 0;
    // Grid: metres, with the units code the header should use.
    double easting = 0.0;
    double northing = 0.0;
    int gridUnits = kGridUnitsMillimetres;
    int positionMilliseconds = 0;

    float course = 0.0f;
    float speed = 0.0f;  // knots
    float heading = 0.0f;
    float pressure = 0.0f;  // psi
    float pitch = 0.0f;
    float roll = 0.0f;
    int attitudeMilliseconds = 0;
    float altitude = 0.0f;
    float heave = 0.0f;
    float waterTemperature = 0.0f;
    float depth = 0.0f;
    float cableOut = 0.0f;
    float kilometrePoint = 0.0f;
    float soundSpeed = 0.0f;

    int32_t markNumber = 0;
    std::array<char, kAnnotationSize> annotation{};
    // Bit c of word k is set once the current annotation went into a header of kind k and
    // channel c. All set means there is nothing to write.
    std::array<uint32_t, kAnnotationTableWords> annotationWritten{};
};

class NavValueRecord {
public:
    NavValueRecord();

    // The ranking rule: a descriptor that ranks below the slot's current source is refused
    // while that source is fresh (accepted within 5 s before to 2 s after the descriptor's
    // time). On acceptance the descriptor becomes the slot's source.
    bool acceptSource(const NavSourceDescriptor& d, NavSlot slot);

    // Slot updates. Each asks acceptSource first; when it refuses, nothing changes. An
    // accepted value outside the slot's range still refreshes the source but is not stored.
    // A time or date left out keeps the fix time; the date becomes 0 when not given.
    void updatePositionGeographic(const NavSourceDescriptor& d, double longitudeUnits,
                                  double latitudeUnits, std::optional<FixTime> time,
                                  FixDate date);
    void updatePositionGrid(const NavSourceDescriptor& d, double easting, double northing,
                            int unitsCode);
    // Course and speed arrive together; either may be absent. Each has its own slot.
    void updateCourseAndSpeed(const NavSourceDescriptor& d, std::optional<float> course,
                              std::optional<float> knots);
    void updateSpeed(const NavSourceDescriptor& d, float knots);
    void updateHeading(const NavSourceDescriptor& d, float degrees);
    void updatePressure(const NavSourceDescriptor& d, float psi);
    void updatePitchRoll(const NavSourceDescriptor& d, float pitch, float roll);
    void updateAltitude(const NavSourceDescriptor& d, float metres);
    void updateHeave(const NavSourceDescriptor& d, float metres);
    void updateWaterTemperature(const NavSourceDescriptor& d, float celsius);
    void updateDepth(const NavSourceDescriptor& d, float metres);
    // EVT counts the mark number up; EMA sets it to `number`.
    void updateEvent(const NavSourceDescriptor& d, int32_t number, std::string_view annotation);
    void updateCableOut(const NavSourceDescriptor& d, float metres);
    void updateKilometrePoint(const NavSourceDescriptor& d, float kp);
    void updateSoundSpeed(const NavSourceDescriptor& d, float metresPerSecond);
    void updateTimeFix(const NavSourceDescriptor& d);

    void setMarkNumber(int32_t value);

    // Drops every value whose source has not been heard within its time-out of `now`.
    void expire(int32_t now);

    void setTimeout(NavSlot slot, int16_t seconds);
    void setAllTimeouts(int16_t seconds);

    bool isValid(NavSlot slot) const { return (validMask_ >> static_cast<int>(slot)) & 1u; }
    uint16_t validMask() const { return validMask_; }
    const NavSlotState& slot(NavSlot s) const { return slots_[static_cast<size_t>(s)]; }
    const NavValues& values() const { return values_; }
    // Whether the current annotation is still to be written into a header of this kind and
    // channel (both 0..31); when it is, it counts as written from now on.
    bool claimAnnotation(int headerKind, int channel);

    // Whether inputs of `typeId` supply slot `slot`; other ids leave the slot's value alone.
    static bool supplies(NavSlot slot, int32_t typeId);

private:
    // acceptSource plus the check that this input kind feeds the slot at all.
    bool offer(const NavSourceDescriptor& d, NavSlot slot);
    void setValid(NavSlot s) { validMask_ |= static_cast<uint16_t>(1u << static_cast<int>(s)); }
    void clearValid(NavSlot s) { validMask_ &= static_cast<uint16_t>(~(1u << static_cast<int>(s))); }
    NavSlotState& slotState(NavSlot s) { return slots_[static_cast<size_t>(s)]; }

    std::array<NavSlotState, kNavSlotCount> slots_{};
    uint16_t validMask_ = 0;
    NavValues values_{};
};

}  // namespace qv::nav
