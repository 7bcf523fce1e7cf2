#pragma once
// The bathymetry engine's rarely touched parameters without their window: the altitude
// (automatic, or a manual altitude), the bottom track data source, the TVG the engine applies
// and its source, the multipath suppression level, the across-track averaging size and, behind
// two hidden levels, the shadow filter sensitivity and the choice of the array information
// files of a folder over what the sonar reports.
//
// Every change is committed at once to the bathymetry state's parameter record (or its
// processing block), from where the engine link sends it. A left double-click on the dialog
// toggles level 1 (the hidden controls shown), a right one level 2 (them enabled) while level
// 1 is on; both are ignored on the remote topside models.
//
// "Manual Override" follows the result of switching to the folder's files: a folder without
// usable array information is refused ("Array Information Not Found"), the box goes off and
// the sonar's array information stays in use.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bathymetry/ui/BathyDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

struct BathyParameters;

namespace bathyeng {
inline constexpr int kAutoAltitude = 1488;
inline constexpr int kManualAltitudeLabel = 1487, kManualAltitude = 1455;
inline constexpr int kDataSource = 1460;
inline constexpr int kTvgSource = 1461, kManualTvg = 1474, kManualTvgLimit = 1475;
inline constexpr int kShadowLabel = 1716, kShadow = 1476;
inline constexpr int kMultipath = 1451, kCrossTrackAverage = 1452;
inline constexpr int kArrayGroup = 1493, kManualOverride = 1492, kBrowse = 1044, kArrayStatus = 1489;
}  // namespace bathyeng

class BathymetricProcessingEngineeringConfigurationDialog final : public ui::FormModel {
public:
    static constexpr const char* kArrayNotFound = "Array Information Not Found";

    explicit BathymetricProcessingEngineeringConfigurationDialog(BathyDialogServices services);

    void loadSettings() override;
    void refresh() override;

    bool level1() const { return level1_; }
    bool level2() const { return level2_; }

    // The data-exchange members.
    std::string crossTrackText, manualAltitudeText, manualTvgText, manualTvgLimitText, shadowText, arrayStatusText;
    int autoAltitude = 1, manualOverride = 0;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onClick(int id) override;
    void onDoubleClick(MouseButton button) override;
    void declareControls();
    void fillDropDowns();
    void levelLayout();
    void chooseDataSource(int index);
    void chooseTvgSource(int index);
    void chooseMultipath(int index);
    void switchArrayFiles();
    void browse();

    BathyDialogServices services_;
    bool level1_ = false, level2_ = false;
    bool combosFilled_ = false;
    struct Seen {
        bool level1 = false, level2 = false;
        float crossTrack = 0;
        int32_t multipath = 0;
        float manualAltitude = 0;
        int32_t autoAltitudeBox = -1;
        int32_t dataSource = 0;
        int32_t tvgSource = 0;
        uint8_t manualTvgLimit = 0, manualTvg = 0;
        float shadow = 0;
    } seen_;
};

ui::FormLayout bathyEngineeringLayout();

}  // namespace qv
