/*
 * Holds the model of the bathymetry configuration form, basic or advanced, and carries its entries
 * to the shared parameter record and binning settings. One table row per value box ties together
 * the box, its slider, the stored field, the range and the print format, so typing and sliding
 * both end in store(). Clicks on switches write to the shared settings directly. Each refresh()
 * compares those settings with the seen_ snapshot of the last load, adjusts the layout and reloads
 * the form when something differs, so changes made by other writers appear here too.
 */
#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/numeric/SaturatingInt.h"
#include "common/settings/SettingRanges.h"
#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplaySettings.h"

namespace qv {

namespace c = bathyctl;
using Dialog = BathymetricProcessingConfigurationDialog;

namespace {

// These masks use the bit layout of DisplayFilterFlags: 0x01 is the outlier view, and 0x60 joins
// all filters (0x20) with gated points (0x40).
constexpr uint16_t kOutlierView = 0x01;
constexpr uint8_t kAllFiltersAndGatedViews = 0x60;
// The OutputFilters bit of each trim check box, 1492 .. 1496.
constexpr std::array<int, 5> kTrimBits{2, 3, 4, 1, 0};
// Parallel to kTrimBits, to the captions in declareControls() and to the bound trim[] members; one
// index serves all four, so their order must change together.
constexpr std::array<int, 5> kTrimIds{c::kTrimEcho, c::kTrimQuality, c::kTrimSnr, c::kTrimWaterColumn, c::kTrimOutlier};

// A negative precision prints a whole number, cutting the fraction off: 12.9 becomes 12. Otherwise
// width pads with blanks on the left, so 12.34 with width 6 and precision 2 is " 12.34".
std::string printed(double value, int width, int precision, const char* unit = "") {
    char text[64];
    if (precision < 0) std::snprintf(text, sizeof text, "%*d%s", width, static_cast<int>(value), unit);
    else std::snprintf(text, sizeof text, "%*.*f%s", width, precision, value, unit);
    return text;
}

constexpr ui::ToolTipText kToolTips[] = {
    {c::kPortReset, "Reset port gating values"},
    {c::kStbdReset, "Reset starboard gating values"},
    {c::kProcessing, "Processing enabled when checked. (recommended)"},
    {c::kMaxDepth, "Maximum depth in meters [0.0 - 500.0]"},
    {c::kMaxDepthSlider, "Maximum depth in meters [0.0 - 500.0]"},
    {c::kMinDepth, "Minimum depth in meters [-10.0 - 100.0]"},
    {c::kMinDepthSlider, "Minimum depth in meters [-10.0 - 100.0]"},
    {c::kMaxSwath, "Total swath in meters [0.0 - 500.0]"},
    {c::kMaxSwathSlider, "Total swath in meters [0.0 - 500.0]"},
    {c::kBlanking, "Blanking range in meters [0.0 - 100.0]"},
    {c::kBlankingSlider, "Blanking range in meters [0.0 - 100.0]"},
    {c::kPortAngle, "Port angle gate in degrees [15.0 - 100.0]"},
    {c::kStbdAngle, "Starboard angle gate in degrees [15.0 - 100.0]"},
    {c::kSwathGate, "Limit swath by water depth multiplier [2.0 - 24.0]"},
    {c::kNoBinning, "Disable binning"},
    {c::kDistanceBinning, "Enable equal distance binning"},
    {c::kAngleBinning, "Enable equal angle (multibeam like) binning"},
    {c::kAutoDistanceBinning, " Enable auto distance binning using nadir depth"},
    {c::kDistanceBin, "Bin size in meters [0.03 - 4.0]"},
    {c::kAngleBin, "Bin size in degrees [0.25 - 2.0]"},
    {c::kPortLimit, "Port range gate in meters [2.5 - 400.0]"},
    {c::kStbdLimit, "Starboard range gate in meters [2.5 - 400.0]"},
    {c::kSwathGateOn, "Limit swath by water depth when checked"},
};

// Kept apart because the controls named here are declared only at the advanced level; the
// constructor appends these tips only then.
constexpr ui::ToolTipText kAdvancedToolTips[] = {
    {c::kEchoStrengthSlider, "Minimum acceptable echo strength in tenths of a percent [0 - 1000]"},
    {c::kEchoStrength, "Minimum acceptable echo strength in tenths of a percent [0 - 1000]"},
    {c::kSnrSlider, "Minimum acceptable SNR in dB [0 - 31]"},
    {c::kSnr, "Minimum acceptable SNR in dB [0 - 31]"},
    {c::kQualitySlider, "Minimum quality factor in percent [0.0 - 100.0]"},
    {c::kQuality, "Minimum quality factor in percent [0.0 - 100.0]"},
    {c::kTrimEcho, "Echo strength flagged point removal on output is enabled when checked"},
    {c::kTrimQuality, "Quality flagged point removal on output is enabled when checked"},
    {c::kTrimSnr, "SNR flagged point removal on output is enabled when checked"},
    {c::kTrimWaterColumn, "Water column flagged point removal on output is enabled when checked"},
    {c::kTrimOutlier, "Outlier flagged point removal on output is enabled when checked"},
    {c::kAutoThresholds, "Set the echo strength threshold dynamically"},
    {c::kWaterColumnFilter, "Use water column filter results in binning and displays"},
};

bool bitSet(uint32_t bits, int bit) {
    return ((bits >> bit) & 1u) != 0;
}

// The slider position of a stored value already scaled to slider units, truncated toward zero.
// The values are single-precision floats: 1.4 is held as 1.39999998, and times ten would
// truncate to 13, so a dialog would open one step off and a dragged slider would snap back
// to the step below. What lies within the float's own precision of a whole position is that
// position; anything further below it still truncates.
int sliderPosition(double scaled) {
    // For 1.4 held as a float, scaled is about 13.9999998 and the tolerance about 0.0000067, so
    // the sum passes 14 and truncates to 14. A true 13.99 stays at 13. copysign moves negative
    // values away from zero in the same way.
    const double tolerance = std::abs(scaled) * 4 * std::numeric_limits<float>::epsilon();
    return saturatingInt<int32_t>(scaled + std::copysign(tolerance, scaled));
}

}  // namespace

// The single description of every value box: creation, loading, range checks, storing and slider
// positions all read these rows. A slider id of 0 means the box has none, and a precision of -1
// marks a whole-number box. Ranges are in the units shown, which for quality and echo strength
// differ from the stored ones; shownValue() and store() convert and must stay inverse to each
// other.
const std::vector<Dialog::BoxRow>& Dialog::boxRows() {
    using F = Field;
    namespace S = settings;
    static const std::vector<BoxRow> rows = {
        {c::kMinDepth, c::kMinDepthSlider, 1, F::MinAltitude, S::kBathyMinAltitude.lo, S::kBathyMinAltitude.hi, 5, 1,
         &Dialog::minDepthText},
        {c::kMaxDepth, c::kMaxDepthSlider, 1, F::MaxAltitude, S::kBathyMaxAltitude.lo, S::kBathyMaxAltitude.hi, 5, 1,
         &Dialog::maxDepthText},
        {c::kBlanking, c::kBlankingSlider, 1, F::MinProcessingRange, S::kBathyBlanking.lo, S::kBathyBlanking.hi, 5, 1,
         &Dialog::blankingText},
        {c::kMaxSwath, c::kMaxSwathSlider, 1, F::MaxSwath, S::kBathyMaxSwath.lo, S::kBathyMaxSwath.hi, 5, 1,
         &Dialog::maxSwathText},
        // The port limit's top follows MaxSwath (rangeOf).
        {c::kPortLimit, 0, 1, F::PortRangeGate, 2.5, 400, 6, 2, &Dialog::portLimitText},
        {c::kPortAngle, 0, 1, F::PortAngleGate, 15, 100, 6, 2, &Dialog::portAngleText},
        {c::kStbdLimit, 0, 1, F::StbdRangeGate, 2.5, 400, 6, 2, &Dialog::stbdLimitText},
        {c::kStbdAngle, 0, 1, F::StbdAngleGate, 15, 100, 6, 2, &Dialog::stbdAngleText},
        {c::kSwathGate, 0, 1, F::MaxSwathGate, S::kBathyMaxSwathGate.lo, S::kBathyMaxSwathGate.hi, 4, 1,
         &Dialog::swathGateText},
        {c::kDistanceBin, 0, 1, F::DistanceBinSize, S::kBathyDistanceBin.lo, S::kBathyDistanceBin.hi, 5, 2,
         &Dialog::distanceBinText},
        {c::kAngleBin, 0, 1, F::AngleBinSize, S::kBathyAngleBin.lo, S::kBathyAngleBin.hi, 5, 2, &Dialog::angleBinText},
        {c::kSensitivity, c::kSensitivitySlider, 10, F::AutoAmplitudeSensitivity, S::kBathySensitivity.lo,
         S::kBathySensitivity.hi, 4, 1, &Dialog::sensitivityText},
        {c::kEchoStrength, c::kEchoStrengthSlider, 1, F::AmplitudeThreshold, S::kBathyEchoStrength.lo,
         S::kBathyEchoStrength.hi, 0, -1, &Dialog::echoStrengthText},
        {c::kSnr, c::kSnrSlider, 1, F::SNRThreshold, S::kBathySnrThreshold.lo, S::kBathySnrThreshold.hi, 0, -1,
         &Dialog::snrText},
        // Typed in percent, stored as a fraction.
        {c::kQuality, c::kQualitySlider, 1, F::MinQualityFactor, S::kBathyQualityFactor.lo * 100,
         S::kBathyQualityFactor.hi * 100, 5, 1, &Dialog::qualityText},
    };
    return rows;
}

Dialog::BathymetricProcessingConfigurationDialog(BathyDialogServices services, Level level)
    : services_(std::move(services)), level_(level) {
    toolTips_.assign(std::begin(kToolTips), std::end(kToolTips));
    if (advanced()) toolTips_.insert(toolTips_.end(), std::begin(kAdvancedToolTips), std::end(kAdvancedToolTips));
    // The controls must exist before loadSettings(), which fills only boxes it can find, and
    // before the lines below that look controls up by id.
    declareControls();
    loadSettings();
    // As the dialog first appears: the gate multiplier follows its switch, "No Binning" is
    // hidden and the bin size boxes follow the method (the first refresh lays out again).
    member(c::kSwathGate).enabled = services_.binning.EnableMaxSwathGate.load() != 0;
    show({c::kNoBinning}, false);
    enable({c::kNoBinning}, false);
    methodLayout();
}

void Dialog::declareControls() {
    setToolTips(toolTips_);
    addControl(c::kProcessing, ui::ControlKind::Check, "Bathymetric Processing");
    bindState(c::kProcessing, processing);
    for (const BoxRow& row : boxRows()) {
        // The table holds the rows of both levels; these four belong to the advanced dialog.
        // Leaving their controls out is what makes rowOfBox(), rowOfSlider() and positionSliders()
        // pass over them later.
        if (!advanced() && (row.field == Field::AutoAmplitudeSensitivity || row.field == Field::AmplitudeThreshold ||
                            row.field == Field::SNRThreshold || row.field == Field::MinQualityFactor))
            continue;
        if (row.precision < 0) {
            ui::FormControl& box = addIntegerBox(row.id, 0);
            box.min = row.min;
            box.max = row.max;
        } else {
            addRealBox(row.id, row.min, row.max);
        }
        bindText(row.id, this->*row.text);
        // Slider positions are whole numbers, so sliderScale sets their resolution: with scale 10,
        // as for the sensitivity, one step is 0.1, with scale 1 a full unit.
        if (row.slider != 0)
            addSlider(row.slider, static_cast<int>(row.min * row.sliderScale),
                      static_cast<int>(row.max * row.sliderScale));
    }
    addControl(c::kPortReset, ui::ControlKind::Button, "Reset");
    addControl(c::kStbdReset, ui::ControlKind::Button, "Reset");
    addControl(c::kSwathGateOn, ui::ControlKind::Check, "Maximum Swath Gate");
    bindState(c::kSwathGateOn, swathGateOn);
    addControl(c::kDistanceBinning, ui::ControlKind::Radio, "Distance Binning");
    addControl(c::kAutoDistanceBinning, ui::ControlKind::Radio, "Auto distance binning using nadir depth");
    addControl(c::kAngleBinning, ui::ControlKind::Radio, "Angle Binning");
    addControl(c::kNoBinning, ui::ControlKind::Radio, "No Binning");
    // The choice's positions are the binning methods, the automatic one last.
    bindChoice({c::kNoBinning, c::kDistanceBinning, c::kAngleBinning, c::kAutoDistanceBinning}, binningChoice);
    addControl(c::kDistanceBinLabel, ui::ControlKind::Label, "Bin Size (M):");
    addControl(c::kAutoBinSize, ui::ControlKind::Text);
    bindText(c::kAutoBinSize, autoBinText);
    addControl(c::kAngleBinLabel, ui::ControlKind::Label, "Bin Size (Degrees):");
    if (!advanced()) return;
    addControl(c::kAutoThresholds, ui::ControlKind::Check, "Automatic Echo Strength Thresholds");
    bindState(c::kAutoThresholds, autoThresholds);
    addControl(c::kWaterColumnFilter, ui::ControlKind::Check, "Water Column Filter");
    bindState(c::kWaterColumnFilter, waterColumnFilter);
    addControl(c::kTrimGroup, ui::ControlKind::Group, "Trim Flagged Points on Quorvane Output");
    const char* const trimCaptions[] = {"Echo Strength", "Quality", "SNR", "Water Column", "Outlier"};
    for (size_t i = 0; i < kTrimIds.size(); ++i) {
        addControl(kTrimIds[i], ui::ControlKind::Check, trimCaptions[i]);
        bindState(kTrimIds[i], trim[i]);
    }
}

// Returns null when the table has the id but this level did not create the control, so an advanced
// field cannot be stored through the basic dialog.
const Dialog::BoxRow* Dialog::rowOfBox(int id) const {
    for (const BoxRow& row : boxRows())
        if (row.id == id && find(id)) return &row;
    return nullptr;
}

const Dialog::BoxRow* Dialog::rowOfSlider(int id) const {
    for (const BoxRow& row : boxRows())
        if (row.slider == id && find(id)) return &row;
    return nullptr;
}

// Converts a stored value to the unit of its box: an AmplitudeThreshold of 3200 shows as 100, and
// a quality factor of 0.455 as 45.5. The fields passed to binningField() here must be those for
// which it returns a pointer, as the result is used without a test.
double Dialog::shownValue(Field field, const BathyParameters& p) const {
    switch (field) {
        case Field::MinAltitude: return p.block.MinAltitude;
        case Field::MaxAltitude: return p.block.MaxAltitude;
        case Field::MinProcessingRange: return p.block.MinProcessingRange;
        case Field::MaxSwath: return p.MaxSwath;
        case Field::PortRangeGate:
        case Field::PortAngleGate:
        case Field::StbdRangeGate:
        case Field::StbdAngleGate:
        case Field::MaxSwathGate:
        case Field::DistanceBinSize:
        case Field::AngleBinSize: return binningField(field)->load();
        case Field::AutoAmplitudeSensitivity: return p.block.AutoAmplitudeSensitivity;
        case Field::AmplitudeThreshold: return p.block.AmplitudeThreshold / 32;
        case Field::SNRThreshold: return p.block.SNRThreshold;
        case Field::MinQualityFactor: return static_cast<double>(p.block.MinQualityFactor) * 100;
    }
    return 0;
}

// Besides finding the atomic, this decides where a field lives: null means that it belongs to the
// parameter record, and store() then takes the changeParameters() path.
std::atomic<float>* Dialog::binningField(Field field) const {
    BathyBinningSettings& b = services_.binning;
    switch (field) {
        case Field::PortRangeGate: return &b.swathLimitPort;
        case Field::PortAngleGate: return &b.angleLimitPort;
        case Field::StbdRangeGate: return &b.swathLimitStbd;
        case Field::StbdAngleGate: return &b.angleLimitStbd;
        case Field::MaxSwathGate: return &b.maxSwathGate;
        case Field::DistanceBinSize: return &b.distanceBinSize;
        case Field::AngleBinSize: return &b.angleBinSize;
        default: return nullptr;
    }
}

std::pair<double, double> Dialog::rangeOf(const BoxRow& row, const BathyParameters& p) const {
    if (row.field != Field::PortRangeGate) return {row.min, row.max};
    // The basic dialog keeps the port limit within half the swath, the advanced one within it.
    const double top = advanced() ? p.MaxSwath : p.MaxSwath * 0.5;
    return {row.min, std::max(row.min, top)};
}

void Dialog::showValue(const BoxRow& row, const BathyParameters& p) {
    this->*row.text = printed(shownValue(row.field, p), row.width, row.precision);
}

// Judges a value against the other limits in the same record and returns the message to show, or
// nothing if it may be stored. The value must already be clamped to its own range; only the
// relation between fields is tested here.
std::optional<std::string> Dialog::pairRefusal(Field field, double value, const BathyParameters& p) {
    const ProcessingParameterBlock& b = p.block;
    auto refusal = [](const char* why, double other) {
        return std::string(why) + " (" + printed(other, 0, 1) + "): the value in force is kept";
    };
    // The engine puts a crossed depth pair back to -5 and 50 m, and the Seafloor display draws
    // nothing for it; a blanking range past the processing range's end makes the engine process
    // past the swath.
    const float value32 = static_cast<float>(value);
    // The comparisons use the value as a float, the form in which it will be stored, so rounding
    // cannot make two limits equal after the test. Equality is refused as well: with a maximum
    // depth of 50, a minimum of 50 is turned down.
    switch (field) {
        case Field::MinAltitude:
            if (value32 >= b.MaxAltitude) return refusal("Not below the Maximum Depth", b.MaxAltitude);
            break;
        case Field::MaxAltitude:
            if (value32 <= b.MinAltitude) return refusal("Not above the Minimum Depth", b.MinAltitude);
            if (processingRangeEnd(value32, p.MaxSwath) <= b.MinProcessingRange)
                return refusal("The processing range would end before the Blanking Range", b.MinProcessingRange);
            break;
        case Field::MaxSwath:
            if (processingRangeEnd(b.MaxAltitude, value32) <= b.MinProcessingRange)
                return refusal("The processing range would end before the Blanking Range", b.MinProcessingRange);
            break;
        case Field::MinProcessingRange:
            if (const double end = processingRangeEnd(b.MaxAltitude, p.MaxSwath); value32 >= end)
                return refusal("Not before the end of the processing range", end);
            break;
        default:
            break;
    }
    return std::nullopt;
}

// Takes a value in the units shown, clamps it, and writes it to whichever place owns the field.
// Returns a message only when pairRefusal() turned the value down; a clamped or unchanged value is
// no refusal.
std::optional<std::string> Dialog::store(const BoxRow& row, double typed) {
    BathyProcessingState& state = services_.state;
    BathyBinningSettings& binning = services_.binning;
    if (std::atomic<float>* field = binningField(row.field)) {
        // A binning settings field: one store when it differs, then the change notice.
        const auto [low, high] = rangeOf(row, state.getParameters());
        const auto asFloat = static_cast<float>(std::clamp(typed, low, high));
        if (field->load() == asFloat) return std::nullopt;
        // For the distance bin size, swathWidth must follow in the same call and before the change
        // notice. With 400 bins on each side a bin of 0.25 m gives 200 m, and a bin of 4 m would
        // give 3200 m, which is held to 800.
        field->store(asFloat);
        // The 400 bins of each side cover the swath width.
        if (row.field == Field::DistanceBinSize)
            binning.swathWidth.store(std::clamp(asFloat * 2 * BathyBinningSettings::kBinsPerSide, 10.0f, 800.0f));
        binning.markChanged();
        return std::nullopt;
    }
    // The record's own field in one step: the value is clamped to the range the record in force
    // gives and judged beside the other limits it holds, and a change made meanwhile by another
    // writer (a topside peer, the engine link) is kept.
    std::optional<std::string> refused;
    const bool stored = state.changeParameters([&](BathyParameters& p) {
        const auto [low, high] = rangeOf(row, p);
        const double value = std::clamp(typed, low, high);
        // Leaving with false here tells changeParameters() that nothing changed, while the message
        // reaches the caller through the captured variable.
        if ((refused = pairRefusal(row.field, value, p))) return false;
        const auto asFloat = static_cast<float>(value);
        // Reports whether the field really changed, so that entering the value already in force
        // does not count as a change. Each call passes a value converted to the stored form, as
        // the comparison is exact.
        auto put = [](auto& field, auto wanted) {
            if (field == wanted) return false;
            field = wanted;
            return true;
        };
        switch (row.field) {
            case Field::MinAltitude: return put(p.block.MinAltitude, asFloat);
            case Field::MinProcessingRange: return put(p.block.MinProcessingRange, asFloat);
            case Field::MaxAltitude: return put(p.block.MaxAltitude, asFloat);
            case Field::MaxSwath: return put(p.MaxSwath, asFloat);
            case Field::AutoAmplitudeSensitivity: return put(p.block.AutoAmplitudeSensitivity, asFloat);
            // The fraction is dropped before scaling: 100.7 is stored as 100 * 32 = 3200, which
            // shownValue() turns back into 100.
            case Field::AmplitudeThreshold: return put(p.block.AmplitudeThreshold, static_cast<int32_t>(value) * 32);
            case Field::SNRThreshold: return put(p.block.SNRThreshold, static_cast<uint8_t>(value));
            case Field::MinQualityFactor: return put(p.block.MinQualityFactor, static_cast<float>(value / 100));
            default: return false;
        }
    });
    // Only these two fields alter the extent passed on to the displays, and only when the record
    // really changed; an entry that was refused or equal to the old value skips the call.
    if (stored && (row.field == Field::MaxAltitude || row.field == Field::MaxSwath)) state.applySwathToDisplays();
    return refused;
}

// Gives the form the range valid at this moment, so that the port limit's top moves with MaxSwath
// instead of staying at the value declared with the box.
std::pair<double, double> Dialog::entryRange(int id) const {
    const BoxRow* row = rowOfBox(id);
    if (!row) return FormModel::entryRange(id);
    return rangeOf(*row, services_.state.getParameters());
}

void Dialog::onCommitBox(int id, std::optional<double> value) {
    const BoxRow* row = rowOfBox(id);
    if (!row) return;
    // A text that is no number changes nothing; either way the box shows the value in force.
    if (value && std::isfinite(*value)) {
        // A value out of range is not refused but clamped in store(), and the line below then
        // shows what was stored. The finite test above matters because std::clamp passes a NaN
        // through.
        if (std::optional<std::string> why = store(*row, *value)) refuseEntry(id, std::move(*why));
    }
    showValue(*row, services_.state.getParameters());
}

void Dialog::onSlide(int id, int position) {
    const BoxRow* row = rowOfSlider(id);
    if (!row) return;
    // Position 14 on the sensitivity slider, with scale 10, is stored as 1.4. The slider takes the
    // same path as the box, with the same clamping and pair checks.
    const std::optional<std::string> why = store(*row, static_cast<double>(position) / row->sliderScale);
    const BathyParameters p = services_.state.getParameters();
    if (why) {
        // The slider goes back to the value in force, and the word stands beside its box.
        refuseEntry(row->id, *why);
        member(id).value = sliderPosition(shownValue(row->field, p) * row->sliderScale);
    } else {
        // A position that was taken ends any earlier refusal shown beside the box that belongs to
        // this slider.
        entryTaken(row->id);
    }
    showValue(*row, p);
}

// Handles the buttons and switches. For check boxes the bound member already has to hold the new
// state, since the handlers compare it with the stored setting and write only on a difference.
void Dialog::onClick(int id) {
    BathyProcessingState& state = services_.state;
    BathyBinningSettings& binning = services_.binning;
    switch (id) {
        case c::kProcessing:
            // The check box knows only on and off, while Processing holds a value of its own.
            // Switching off writes 0, and switching on takes the value back from processingCopy; a
            // record already in the wanted state is left alone, so a running value is not
            // overwritten.
            state.changeParameters([on = processing != 0](BathyParameters& p) {
                if (on && p.block.Processing == 0) {
                    p.block.Processing = p.processingCopy;
                    return true;
                }
                if (!on && p.block.Processing != 0) {
                    p.block.Processing = 0;
                    return true;
                }
                return false;
            });
            break;
        case c::kPortReset:
        case c::kStbdReset:
            resetGates(id == c::kPortReset);
            break;
        case c::kSwathGateOn:
            if (binning.EnableMaxSwathGate.load() != swathGateOn) {
                binning.EnableMaxSwathGate.store(swathGateOn);
                binning.markChanged();
            }
            member(c::kSwathGate).enabled = swathGateOn != 0;
            break;
        case c::kDistanceBinning:
        case c::kAutoDistanceBinning:
        case c::kAngleBinning:
        case c::kNoBinning:
            chooseBinning(id);
            break;
        case c::kAutoThresholds:
            state.changeParameters([wanted = autoThresholds != 0](BathyParameters& p) {
                const bool on = (p.block.ProcessingFlags & ProcessingParameterBlock::kFlagAutoThreshold) != 0;
                // The flag is flipped with XOR below, so this test is essential: without it, a
                // click that finds the wanted state already set by another writer would undo it.
                // The other bits of ProcessingFlags stay as they are.
                if (on == wanted) return false;
                p.block.ProcessingFlags ^= ProcessingParameterBlock::kFlagAutoThreshold;
                return true;
            });
            break;
        case c::kWaterColumnFilter:
            if (binning.WaterColumnFilter.load() != waterColumnFilter) {
                binning.WaterColumnFilter.store(waterColumnFilter);
                binning.markChanged();
            }
            break;
        default:
            for (size_t i = 0; i < kTrimIds.size(); ++i) {
                if (kTrimIds[i] != id || !advanced()) continue;
                // Works like the threshold flag above: test, then flip one bit. With OutputFilters
                // at 0x04, checking the quality box (bit 3) gives 0x0C. An id that belongs to no
                // trim box falls through the loop without effect.
                state.changeParameters([bitIndex = kTrimBits[i], wanted = trim[i] != 0](BathyParameters& p) {
                    if (bitSet(p.OutputFilters, bitIndex) == wanted) return false;
                    p.OutputFilters = static_cast<uint8_t>(p.OutputFilters ^ (1u << bitIndex));
                    return true;
                });
            }
            break;
    }
}

// Opens one side's gates: the range limit goes to half the total swath, 100 m for a MaxSwath of
// 200, and the angle to 100 degrees, the top of its range. One change notice follows both stores.
void Dialog::resetGates(bool port) {
    BathyBinningSettings& binning = services_.binning;
    const float half = services_.state.getParameters().MaxSwath * 0.5f;
    (port ? binning.swathLimitPort : binning.swathLimitStbd).store(half);
    (port ? binning.angleLimitPort : binning.angleLimitStbd).store(100.0f);
    binning.markChanged();
}

void Dialog::chooseBinning(int id) {
    BathyProcessingState& state = services_.state;
    BathyBinningSettings& binning = services_.binning;
    // The number of SNR improvement levels goes with the binning method: 3 for both kinds of
    // distance binning, 1 for angle binning. Choosing no binning leaves the number as it was.
    auto setMultipath = [&](int32_t levels) {
        state.changeParameters([levels](BathyParameters& p) { p.block.SNRImprovementLevels = levels; });
    };
    switch (id) {
        case c::kDistanceBinning:
        case c::kAutoDistanceBinning:
            setMultipath(3);
            binning.binningMethod.store(1);
            // Manual and automatic distance binning share method 1 and differ only in this flag.
            // The other methods do not touch it, so its value alone does not mean that automatic
            // binning is active.
            binning.AutoDistanceBinningDepth.store(id == c::kAutoDistanceBinning ? 1 : 0);
            break;
        case c::kAngleBinning: {
            // The outlier view means nothing to angle bins: only the all-filters and gated
            // points views stay.
            services_.displaySettings.changeBathyDisplay([](BathyDisplaySettings& display) {
                // The results display sets all its view flags to zero when it meets the outlier
                // bit together with method 2. Masking here saves the two general views: 0x65
                // becomes 0x60. Without the outlier bit nothing is changed, and another single
                // filter view stays chosen.
                if ((display.DisplayFilterFlags & kOutlierView) == 0) return false;
                display.DisplayFilterFlags &= kAllFiltersAndGatedViews;
                return true;
            });
            setMultipath(1);
            binning.binningMethod.store(2);
            break;
        }
        case c::kNoBinning:
            binning.binningMethod.store(0);
            break;
        default:
            return;
    }
    binning.markChanged();
}

// A right double click shows or hides the "No Binning" choice, which the constructor hides; on a
// remote topside the click does nothing. While method 0 is in force the choice cannot be hidden,
// so the method in use always has a visible button.
void Dialog::onDoubleClick(MouseButton button) {
    if (button != MouseButton::Right || services_.app.traits().remoteTopside) return;
    if (noBinningShown_) {
        // Hidden again only while a binning method is chosen.
        const int32_t method = services_.binning.binningMethod.load();
        if (method != 1 && method != 2) return;
        noBinningShown_ = false;
        show({c::kNoBinning}, false);
        enable({c::kNoBinning}, false);
    } else {
        noBinningShown_ = true;
        show({c::kNoBinning}, true);
        // Shown, it follows the recording lock like the other methods.
        enable({c::kNoBinning}, seen_.recordCommand != RecordCommandRecord);
    }
}

// Swaps the editable bin size for the read-only automatic one. It enables the box without asking
// whether recording is on, so recordingLock() has to run after it, as refresh() does.
void Dialog::autoDistanceLayout() {
    const bool automatic = services_.binning.AutoDistanceBinningDepth.load() != 0;
    show({c::kAutoBinSize}, automatic);
    show({c::kDistanceBinLabel, c::kDistanceBin}, !automatic);
    enable({c::kDistanceBinLabel, c::kDistanceBin}, !automatic);
}

// Shows the controls that go with the binning method: the trim boxes for method 0, the distance
// controls for 1, the angle size for 2. Like autoDistanceLayout() it ignores the recording state.
void Dialog::methodLayout() {
    int32_t method = services_.binning.binningMethod.load();
    if (method < 0 || method > 2) {
        // A method the dialog does not know becomes its default.
        method = advanced() ? 0 : 1;
        // The replacement is written to the shared settings, not just assumed here, so the
        // processing and the other displays see the same method as this form.
        services_.binning.binningMethod.store(method);
        services_.binning.markChanged();
    }
    const bool trimShown = method == 0;
    if (advanced()) {
        show({c::kTrimGroup}, trimShown);
        enable({c::kTrimGroup}, trimShown);
        for (int id : kTrimIds) {
            member(id).visible = trimShown;
            member(id).enabled = trimShown;
        }
    }
    const bool distance = method == 1, angle = method == 2;
    show({c::kAngleBinLabel, c::kAngleBin}, angle);
    enable({c::kAngleBinLabel, c::kAngleBin}, angle);
    if (distance) {
        autoDistanceLayout();
    } else {
        // The automatic size text goes too, since autoDistanceLayout() may have left it visible
        // under the previous method.
        show({c::kDistanceBinLabel, c::kDistanceBin, c::kAutoBinSize}, false);
        enable({c::kDistanceBinLabel, c::kDistanceBin}, false);
    }
}

// Blocks a change of binning while recording. The method buttons are both locked and released
// here, but the bin size controls are only locked: their release comes from methodLayout(), which
// refresh() runs first whenever the record command changes.
void Dialog::recordingLock(int32_t recordCommand) {
    const bool free = recordCommand != RecordCommandRecord;
    enable({c::kDistanceBinning, c::kAutoDistanceBinning, c::kAngleBinning}, free);
    enable({c::kNoBinning}, free && noBinningShown_);
    if (!free) enable({c::kDistanceBinLabel, c::kDistanceBin, c::kAngleBinLabel, c::kAngleBin}, false);
}

// Sets every control alike, hidden ones included, and so overrides what the layout, the gate
// switch and the recording lock decided. After enabling, refresh() makes all of those run again.
void Dialog::enableAll(bool enabled) {
    for (const auto& [id, control] : controls()) member(id).enabled = enabled;
}

// Works from the stored values, not from the printed texts, whose rounding could shift a slider.
// Rows without a slider, or whose slider this level did not create, are passed over.
void Dialog::positionSliders() {
    const BathyParameters p = services_.state.getParameters();
    for (const BoxRow& row : boxRows()) {
        if (row.slider == 0 || !find(row.slider)) continue;
        member(row.slider).value = sliderPosition(shownValue(row.field, p) * row.sliderScale);
    }
}

// Copies the shared settings into the members bound to the controls and records in seen_ what was
// loaded. It does not touch the form itself; pushPending_ makes the next refresh() do that. The
// parameter record is read once for both purposes, so a change to it that arrives meanwhile is
// still noticed on the next pass.
void Dialog::loadSettings() {
    const BathyParameters p = services_.state.getParameters();
    const BathyBinningSettings& b = services_.binning;
    const int32_t method = b.binningMethod.load();
    const uint8_t autoDepth = b.AutoDistanceBinningDepth.load();
    // An unknown method leaves binningChoice as it was. methodLayout() then replaces the method,
    // and the next comparison in refresh() finds it different from seen_ and loads again.
    if (method == 0) binningChoice = 0;
    else if (method == 1) binningChoice = autoDepth != 0 ? 3 : 1;
    else if (method == 2) binningChoice = 2;
    for (const BoxRow& row : boxRows())
        if (find(row.id)) showValue(row, p);
    autoBinText = printed(b.distanceBinSize.load(), 5, 2, " m");
    processing = p.block.Processing != 0 ? 1 : 0;
    swathGateOn = b.EnableMaxSwathGate.load() != 0 ? 1 : 0;
    if (advanced()) {
        waterColumnFilter = b.WaterColumnFilter.load() != 0 ? 1 : 0;
        autoThresholds = (p.block.ProcessingFlags & ProcessingParameterBlock::kFlagAutoThreshold) != 0 ? 1 : 0;
        for (size_t i = 0; i < kTrimBits.size(); ++i) trim[i] = bitSet(p.OutputFilters, kTrimBits[i]) ? 1 : 0;
    }
    // The raw stored values are kept here, not the converted ones, so a change too small to alter
    // the printed text is still detected.
    Seen& s = seen_;
    s.processing = processing;
    s.maxSwath = p.MaxSwath;
    s.minRange = p.block.MinProcessingRange;
    s.maxAltitude = p.block.MaxAltitude;
    s.minAltitude = p.block.MinAltitude;
    s.outputFilters = p.OutputFilters;
    s.sensitivity = p.block.AutoAmplitudeSensitivity;
    s.amplitude = p.block.AmplitudeThreshold;
    s.snr = p.block.SNRThreshold;
    s.quality = p.block.MinQualityFactor;
    s.method = method;
    s.distanceBin = b.distanceBinSize.load();
    s.angleBin = b.angleBinSize.load();
    s.gates = {b.swathLimitPort.load(), b.swathLimitStbd.load(), b.angleLimitPort.load(), b.angleLimitStbd.load()};
    s.swathGate = b.maxSwathGate.load();
    s.swathGateOn = b.EnableMaxSwathGate.load();
    s.autoDepth = autoDepth;
    pushPending_ = true;
}

// Runs in four steps: take in the form's state, adjust which controls are shown and enabled,
// reload if the shared settings differ from seen_, and push the result to the form if anything
// asked for it. With no differences the last two steps do nothing, so the pass can be repeated
// cheaply.
void Dialog::refresh() {
    updateData(true);
    BathyBinningSettings& b = services_.binning;
    const int32_t record = services_.storage.controlInForce().control.recordCommand;
    BathyParameters p = services_.state.getParameters();
    bool layoutSteps = true;
    if (!advanced()) {
        // The basic dialog follows the shared state only once the state says it may.
        if (p.flag284 == 1 && !enabled_) {
            enableAll(true);
            enabled_ = true;
            // Values that no real setting has, such as method 3 or a switch of -1, make each
            // layout step below run again. This is needed because enableAll(true) has just enabled
            // everything without regard to method, gate switch or recording.
            seen_.layoutMethod = 3;
            seen_.layoutAutoDepth = -1;
            seen_.recordCommand = -1;
            seen_.sonarOn = {-1, -1};
            seen_.layoutSwathGateOn = -1;
        } else if (p.flag284 != 1) {
            // While the record does not allow it, the controls stay disabled and the layout steps
            // are left out. The comparison further down still runs, so the values shown keep
            // following the shared state.
            if (enabled_) enableAll(false);
            enabled_ = false;
            layoutSteps = false;
        }
    }
    bool methodChanged = false;
    if (layoutSteps) {
        bool laidOut = false;
        // A new record command also leads through methodLayout(), because the end of a recording
        // must give back the bin size controls that recordingLock() had disabled.
        if (b.binningMethod.load() != seen_.layoutMethod || record != seen_.recordCommand) {
            methodLayout();
            // Read again rather than taken from before the call, since methodLayout() may have
            // replaced an unknown method.
            seen_.layoutMethod = b.binningMethod.load();
            pushPending_ = true;
            methodChanged = laidOut = true;
        }
        if (b.AutoDistanceBinningDepth.load() != seen_.layoutAutoDepth) {
            // Only distance binning shows a distance bin size.
            if (b.binningMethod.load() == 1) autoDistanceLayout();
            // Noted even when another method is in force: once distance binning is chosen,
            // methodLayout() calls autoDistanceLayout() itself.
            seen_.layoutAutoDepth = b.AutoDistanceBinningDepth.load();
            laidOut = true;
        }
        if (record != seen_.recordCommand || laidOut) {
            // Any layout enables what its method shows: the recording lock has the last word.
            if (record != seen_.recordCommand) pushPending_ = true;
            seen_.recordCommand = record;
            recordingLock(record);
        }
        // A fixed threshold can be edited only while the automatic one is off. The test looks at
        // the form's own check box; if loadSettings() changes that box further down, the two
        // controls follow on the next pass.
        if (advanced() && autoThresholds != seen_.autoThresholdBox) {
            seen_.autoThresholdBox = autoThresholds;
            pushPending_ = true;
            enable({c::kEchoStrength, c::kEchoStrengthSlider}, autoThresholds == 0);
        }
        // The callback is optional. A change in either answer only causes the form to be pushed
        // again; no value or layout depends on it here.
        if (services_.sonarOn) {
            const std::array<int32_t, 2> on{services_.sonarOn(1), services_.sonarOn(2)};
            if (on != seen_.sonarOn) {
                seen_.sonarOn = on;
                pushPending_ = true;
            }
        }
        if (b.EnableMaxSwathGate.load() != seen_.layoutSwathGateOn) {
            seen_.layoutSwathGateOn = b.EnableMaxSwathGate.load();
            pushPending_ = true;
            // Tied to enabled_ as well, so that the switch alone cannot enable this box in a
            // dialog that is disabled as a whole.
            member(c::kSwathGate).enabled = enabled_ && b.EnableMaxSwathGate.load() != 0;
        }
    }
    // Read afresh, so that the comparison below uses the latest record and not the copy taken
    // before the layout steps.
    p = services_.state.getParameters();
    const Seen& s = seen_;
    const std::array<float, 4> gates{b.swathLimitPort.load(), b.swathLimitStbd.load(), b.angleLimitPort.load(),
                                     b.angleLimitStbd.load()};
    const int32_t processingOn = p.block.Processing != 0 ? 1 : 0;
    // The processing state is compared twice: with the last load, to notice other writers, and
    // with the check box, to set the box right when a click did not lead to the wanted state. The
    // floats are compared exactly, as both sides are plain copies of the same stored value.
    bool changed = methodChanged || p.MaxSwath != s.maxSwath || p.block.MinProcessingRange != s.minRange ||
                   p.block.MaxAltitude != s.maxAltitude || p.block.MinAltitude != s.minAltitude ||
                   processingOn != s.processing || processingOn != processing || b.binningMethod.load() != s.method ||
                   b.angleBinSize.load() != s.angleBin || b.distanceBinSize.load() != s.distanceBin ||
                   b.AutoDistanceBinningDepth.load() != s.autoDepth || b.maxSwathGate.load() != s.swathGate ||
                   b.EnableMaxSwathGate.load() != s.swathGateOn || gates != s.gates;
    if (advanced()) {
        // These fields are judged only at the advanced level, where loadSettings() brings their
        // boxes up to date; the basic form has no controls for them.
        const int32_t autoBit = (p.block.ProcessingFlags & ProcessingParameterBlock::kFlagAutoThreshold) != 0 ? 1 : 0;
        changed = changed || p.block.MinQualityFactor != s.quality ||
                  p.block.AutoAmplitudeSensitivity != s.sensitivity || p.block.AmplitudeThreshold != s.amplitude ||
                  p.block.SNRThreshold != s.snr || autoBit != autoThresholds || p.OutputFilters != s.outputFilters ||
                  (b.WaterColumnFilter.load() != 0 ? 1 : 0) != waterColumnFilter;
    }
    if (changed) loadSettings();
    if (pushPending_) {
        // The sliders are placed before the push, so boxes and sliders reach the form together.
        // The flag is cleared last, once everything pending is out.
        positionSliders();
        updateData(false);
        pushPending_ = false;
    }
}

// Describes how the controls are arranged, apart from the model that decides which are visible. A
// cell with id 0 is a plain caption, while the others name a control declared in
// declareControls(); an id used here must therefore exist at the same level.
ui::FormLayout bathyConfigurationLayout(Dialog::Level level) {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{c::kProcessing}}}});
    layout.groups.push_back({.title = "Limits",
                             .rows = {{Cell{0, "Minimum Depth (M):"}, Cell{c::kMinDepth}, Cell{c::kMinDepthSlider}},
                                      {Cell{0, "Maximum Depth (M):"}, Cell{c::kMaxDepth}, Cell{c::kMaxDepthSlider}},
                                      {Cell{0, "Blanking Range (M):"}, Cell{c::kBlanking}, Cell{c::kBlankingSlider}},
                                      {Cell{0, "Maximum Swath (M):"}, Cell{c::kMaxSwath}, Cell{c::kMaxSwathSlider}}},
                             .grid = true});
    layout.groups.push_back(
        {.title = "Gating",
         .rows = {{Cell{0, "Port"}, Cell{0, "Limit (M):"}, Cell{c::kPortLimit}, Cell{0, "Angle (degrees):"},
                   Cell{c::kPortAngle}, Cell{c::kPortReset}},
                  {Cell{0, "Starboard"}, Cell{0, "Limit (M):"}, Cell{c::kStbdLimit}, Cell{0, "Angle (degrees):"},
                   Cell{c::kStbdAngle}, Cell{c::kStbdReset}}},
         .grid = true});
    layout.groups.push_back({.rows = {{Cell{c::kSwathGateOn}},
                                      {Cell{0, "Limit Maximum Swath as a Function of Water Depth (X):"},
                                       Cell{c::kSwathGate}}}});
    // The cells of all binning methods are listed together, though they are not all shown at once:
    // the typed bin size and the automatic one share a row because autoDistanceLayout() shows only
    // one of them.
    layout.groups.push_back({.title = "Binning",
                             .rows = {{Cell{c::kDistanceBinning}},
                                      {Cell{c::kAutoDistanceBinning}},
                                      {Cell{c::kAngleBinning}},
                                      {Cell{c::kNoBinning}},
                                      {Cell{c::kDistanceBinLabel}, Cell{c::kDistanceBin}, Cell{c::kAutoBinSize}},
                                      {Cell{c::kAngleBinLabel}, Cell{c::kAngleBin}}}});
    // The groups that follow name controls which the basic level does not declare.
    if (level == Dialog::Level::Basic) return layout;
    layout.groups.push_back(
        {.title = "Filters",
         .rows = {{Cell{c::kAutoThresholds}},
                  {Cell{c::kWaterColumnFilter}},
                  {Cell{0, "Automatic Echo Filter Sensitivity:"}, Cell{c::kSensitivity}, Cell{c::kSensitivitySlider}},
                  {Cell{0, "Echo Strength Filter (1/10 %):"}, Cell{c::kEchoStrength}, Cell{c::kEchoStrengthSlider}},
                  {Cell{0, "SNR Filter (dB):"}, Cell{c::kSnr}, Cell{c::kSnrSlider}},
                  {Cell{0, "Quality Filter (%):"}, Cell{c::kQuality}, Cell{c::kQualitySlider}}},
         .grid = true});
    // This group carries an id instead of a title, so methodLayout() can show or hide the frame
    // together with its check boxes; the caption comes from the declared control.
    layout.groups.push_back({.id = c::kTrimGroup,
                             .rows = {{Cell{c::kTrimEcho}, Cell{c::kTrimQuality}, Cell{c::kTrimSnr}},
                                      {Cell{c::kTrimWaterColumn}, Cell{c::kTrimOutlier}}}});
    return layout;
}

}  // namespace qv
