#pragma once
// The text of a floating readout without its window: one reading of the latest ping in large
// type (altitude or ice clearance, depth, ice draft, pitch and roll, water depth), and whether
// it is drawn red because its alarm limit is passed. The pitch/roll readout has two rows, each
// with its own alarm.
//
// The reading is formatted again only when an input differs from the one last formatted
// (every input starts unset, so the first refresh formats); the alarm limits' change count and
// the survey's unit are inputs too, so a limit or unit changed elsewhere shows at once. On the
// models that show distances in survey units, a unit code without a unit leaves the text as it
// was.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "alarms/AlertSettings.h"
#include "core/app/DepthRule.h"
#include "core/app/FrameTraits.h"

namespace qv {

enum class ReadoutKind : uint8_t { Altitude, Depth, IceDraft, PitchRoll, WaterDepth };

struct ReadoutInputs {
    int32_t altitude = 0;  // mm
    float depth = 0;       // m
    // The latest ping carries the depth or the pressure flag; the model's depth rule says
    // whether a depth without it is known (DepthRule).
    bool depthFlagged = true;
    // The program processes bathymetry (its depth is known only from a flagged ping).
    bool bathymetric = false;
    int16_t pitch = 0;     // 180 / 32768 degrees
    int16_t roll = 0;
    float arrayOffset = 0;           // ft, sail top to the array (ice profiling)
    float pressureSensorOffset = 0;  // ft, sail top to the pressure sensor
    int32_t alertChanges = 0;        // the alarm settings' change count
    int32_t depthUnits = 0;          // the survey's depth unit code (0 metres)
    bool operator==(const ReadoutInputs&) const = default;
};

class FloatingReadout {
public:
    static constexpr uint32_t kAlarmRgb = 0xE01010;  // RGB(224, 16, 16)
    static constexpr double kDegreesPerUnit = 0.0054931640625;  // 180 / 32768
    static constexpr double kFeetPerMetre = 3.28084;

    struct Row {
        std::string label;  // the pitch/roll rows only
        std::string text;
        bool alarm = false;
    };

    FloatingReadout(ReadoutKind kind, SystemType systemType);

    // Formats when an input differs from the one last formatted; true when the window must be
    // drawn again (the pending redraw is taken).
    bool refresh(const ReadoutInputs& inputs, const AlertSettings& alerts);
    // Formats the reading, sets the alarm flags and asks for a redraw.
    void updateText(const ReadoutInputs& inputs, const AlertSettings& alerts);

    ReadoutKind kind() const { return kind_; }
    int rowCount() const { return kind_ == ReadoutKind::PitchRoll ? 2 : 1; }
    const Row& row(int index) const { return rows_[static_cast<size_t>(index)]; }
    // The window's title when the reading renames it ("Ice Clearance"); none: its caption.
    const std::optional<std::string>& windowText() const { return windowText_; }

private:
    void altitude(const ReadoutInputs& in, const AlertSettings& alerts);
    void depth(const ReadoutInputs& in, const AlertSettings& alerts);
    void iceDraft(const ReadoutInputs& in);
    void pitchRoll(const ReadoutInputs& in, const AlertSettings& alerts);
    void waterDepth(const ReadoutInputs& in);
    // "<head> %6.1f <unit>" of metres in the survey's unit; false (text unchanged) for a code
    // without a unit.
    bool surveyDistance(const char* head, double metres, int32_t units);

    // The depth the model's rule knows from the inputs, or none.
    std::optional<double> depthOf(const ReadoutInputs& in) const;

    ReadoutKind kind_;
    SystemType systemType_;
    const FrameTraits& traits_;
    std::array<Row, 2> rows_;
    std::optional<std::string> windowText_;
    std::optional<ReadoutInputs> formatted_;
    bool redrawPending_ = false;
};

}  // namespace qv
