#pragma once
// The basic and the advanced bathymetry configuration dialogs without their window: how the
// engine's soundings are limited, gated and binned. The advanced dialog has every control of
// the basic one at the same id and adds the echo strength, SNR and quality filters, the
// automatic threshold, the water column filter and the output trimming.
//
// There is no Cancel: every box commits on Enter and focus loss (the value read is clamped to
// the row's range; a text that is no number changes nothing; the box then shows the value in
// force), every slider, check box, radio button and Reset commits at once. A limit that cannot
// hold together with the other limit of its range (a minimum depth not below the maximum, a
// blanking range not before the end of the processing range) is refused with a word beside its
// box, whether typed or slid; the value in force stays. The parameter
// record goes back whole (BathyProcessingState::setParameters) or as its processing block
// (setProcessingBlock); the binning settings field by field, each change then markChanged. The
// engine link and the binning follow through their change counters.
//
// The model mirrors the shared values: refresh (the frame's periodic pass while visible) lays
// the dialog out again when the binning method, the automatic bin size or the recording
// command moved, and reloads the controls when a shown value differs from the one last put
// into them. While a recording runs the binning choice and the bin sizes cannot be changed.
//
// User-interface thread only.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bathymetry/ui/BathyDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

struct BathyParameters;

namespace bathyctl {
inline constexpr int kProcessing = 1219;
inline constexpr int kMinDepth = 1455, kMinDepthSlider = 1586;
inline constexpr int kMaxDepth = 1454, kMaxDepthSlider = 1587;
inline constexpr int kBlanking = 1457, kBlankingSlider = 1588;
inline constexpr int kMaxSwath = 1456, kMaxSwathSlider = 1589;
inline constexpr int kPortLimit = 1592, kPortAngle = 1460, kPortReset = 1033;
inline constexpr int kStbdLimit = 1593, kStbdAngle = 1461, kStbdReset = 1034;
inline constexpr int kSwathGate = 1462, kSwathGateOn = 1611;
inline constexpr int kDistanceBinning = 1574, kAutoDistanceBinning = 1576, kAngleBinning = 1575, kNoBinning = 1573;
inline constexpr int kDistanceBinLabel = 1582, kDistanceBin = 1577, kAutoBinSize = 1895;
inline constexpr int kAngleBinLabel = 1583, kAngleBin = 1579;
// The advanced dialog's.
inline constexpr int kAutoThresholds = 1590, kWaterColumnFilter = 1594;
inline constexpr int kSensitivity = 1463, kSensitivitySlider = 1102;
inline constexpr int kEchoStrength = 1458, kEchoStrengthSlider = 1099;
inline constexpr int kSnr = 1490, kSnrSlider = 1100;
inline constexpr int kQuality = 1459, kQualitySlider = 1101;
inline constexpr int kTrimGroup = 1591;
inline constexpr int kTrimEcho = 1492, kTrimQuality = 1493, kTrimSnr = 1494;
inline constexpr int kTrimWaterColumn = 1495, kTrimOutlier = 1496;
}  // namespace bathyctl

class BathymetricProcessingConfigurationDialog : public ui::FormModel {
public:
    enum class Level : uint8_t { Basic, Advanced };

    BathymetricProcessingConfigurationDialog(BathyDialogServices services, Level level);

    Level level() const { return level_; }
    bool advanced() const { return level_ == Level::Advanced; }

    // Every shown value from the shared records into the controls; the last-seen values take
    // them. The next refresh writes them to the window.
    void loadSettings() override;
    // The periodic pass (see the file comment).
    void refresh() override;

    // Whether the hidden "No Binning" button is shown.
    bool noBinningShown() const { return noBinningShown_; }

    // The data-exchange members.
    std::string minDepthText, maxDepthText, blankingText, maxSwathText;
    std::string portLimitText, portAngleText, stbdLimitText, stbdAngleText, swathGateText;
    std::string distanceBinText, autoBinText, angleBinText;
    std::string sensitivityText, echoStrengthText, snrText, qualityText;
    int processing = 1, swathGateOn = 0, autoThresholds = 1, waterColumnFilter = 1;
    std::array<int, 5> trim{};  // 1492 .. 1496
    // The binning choice: 0 none, 1 distance, 2 angle, 3 automatic distance; -1 none.
    int binningChoice = 0;

private:
    // What a value box shows and changes.
    enum class Field : uint8_t {
        MinAltitude, MaxAltitude, MinProcessingRange, MaxSwath,
        PortRangeGate, PortAngleGate, StbdRangeGate, StbdAngleGate, MaxSwathGate,
        DistanceBinSize, AngleBinSize,
        AutoAmplitudeSensitivity, AmplitudeThreshold, SNRThreshold, MinQualityFactor,
    };
    struct BoxRow {
        int id;
        int slider;        // 0: none
        int sliderScale;   // slider position = box value x scale
        Field field;
        double min, max;   // in the box's units
        int width, precision;  // printf width and decimals; precision -1: an integer ("%d")
        std::string BathymetricProcessingConfigurationDialog::* text;
    };
    static const std::vector<BoxRow>& boxRows();
    const BoxRow* rowOfBox(int id) const;
    const BoxRow* rowOfSlider(int id) const;

    // A box's range is its row's, the port limit's following MaxSwath (rangeOf).
    std::pair<double, double> entryRange(int id) const override;
    void onCommitBox(int id, std::optional<double> value) override;
    void onSlide(int id, int position) override;
    void onClick(int id) override;
    void onDoubleClick(MouseButton button) override;
    void declareControls();

    // The value a box shows, in its units; the range of a box (the port limit follows MaxSwath).
    double shownValue(Field field, const BathyParameters& p) const;
    std::pair<double, double> rangeOf(const BoxRow& row, const BathyParameters& p) const;
    // The binning settings field a box edits, or null for a field of the parameter record.
    std::atomic<float>* binningField(Field field) const;
    // Stores a value given in the box's units when it differs from the stored one, and commits
    // it as the field requires; or refuses it, keeping the value in force, when it cannot hold
    // together with the other limits of its range in the record in force, and says why.
    std::optional<std::string> store(const BoxRow& row, double value);
    // Why a limit cannot take `value` beside the other limits of its range in `p`, or none:
    // the minimum depth below the maximum depth, the blanking range before the end of the
    // processing range the maximum depth and swath give.
    static std::optional<std::string> pairRefusal(Field field, double value, const BathyParameters& p);
    void showValue(const BoxRow& row, const BathyParameters& p);
    void chooseBinning(int id);
    void resetGates(bool port);

    // Layouts.
    void methodLayout();
    void autoDistanceLayout();
    void recordingLock(int32_t recordCommand);
    void enableAll(bool enabled);
    void positionSliders();

    BathyDialogServices services_;
    const Level level_;
    std::vector<ui::ToolTipText> toolTips_;
    bool noBinningShown_ = false;
    bool enabled_ = true;  // the basic dialog's controls

    // The values as last put into the controls (loadSettings) and, apart, those the layout was
    // last made for (refresh), so that a reload from outside the pass still lays out again.
    struct Seen {
        int32_t processing = 0;
        std::array<int32_t, 2> sonarOn{-1, -1};
        float maxSwath = 0, minRange = 0, maxAltitude = 0, minAltitude = 0;
        uint8_t outputFilters = 0;
        float sensitivity = 0;
        int32_t amplitude = 0;
        int32_t autoThresholdBox = -1;
        int32_t snr = 0;
        float quality = 0;
        int32_t method = 0;
        int32_t recordCommand = -1;
        float distanceBin = 0, angleBin = 0;
        std::array<float, 4> gates{};  // port range, starboard range, port angle, starboard angle
        float swathGate = 0;
        int32_t swathGateOn = 0;
        uint8_t autoDepth = 0;
        // Laid out for.
        int32_t layoutMethod = 3;  // no method: the first refresh lays the dialog out
        int32_t layoutAutoDepth = -1;
        int32_t layoutSwathGateOn = -1;
    } seen_;
};

class BathymetricProcessingBasicConfigurationDialog final : public BathymetricProcessingConfigurationDialog {
public:
    explicit BathymetricProcessingBasicConfigurationDialog(BathyDialogServices services)
        : BathymetricProcessingConfigurationDialog(std::move(services), Level::Basic) {}
};

class BathymetricProcessingAdvancedConfigurationDialog final : public BathymetricProcessingConfigurationDialog {
public:
    explicit BathymetricProcessingAdvancedConfigurationDialog(BathyDialogServices services)
        : BathymetricProcessingConfigurationDialog(std::move(services), Level::Advanced) {}
};

// Where the controls sit: the limits with their sliders, the gating, the binning and, in the
// advanced dialog, the filters and the output trimming.
ui::FormLayout bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level level);

}  // namespace qv
