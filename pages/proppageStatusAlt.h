#pragma once
// The "Status" tab: one strip with the towfish's position, course, speed, date and time of the
// ping on screen, and the sensor values that matter for the sonar model. The display document
// calls loadSettings for every ping it shows, which only formats the page's thirty texts; the
// page's window paints them at the layout's positions on the display tick, at most once per
// tick and only while the page is the visible tab. Which sensors and which layout: a frame
// trait of the system type. User-interface thread only.

#include <array>
#include <functional>
#include <string>

#include "core/app/FrameTraits.h"
#include "display/document/DisplayMeterPage.h"
#include "display/document/LatestValues.h"

namespace qv {

class ActiveSurveySource;
class CSubBottomData;
class GeneralSettings;

// Where the page's settings come from; each may be missing (then 0, and no survey).
struct StatusPageSources {
    const GeneralSettings* general = nullptr;
    std::function<float()> navigationDepthOffset;  // metres
    const ActiveSurveySource* surveys = nullptr;
};

// The settings of one formatting pass.
struct StatusPageSettings {
    int32_t pressureSource = 0;  // 1 pressure, 2 depth, else neither
    float arrayOffset = 0;          // feet
    float pressureSensorOffset = 0;  // feet
    float navigationDepthOffset = 0;  // metres
    int32_t depthUnits = 0;          // 0 metres, 1 feet, 2 yards
};

// One text drawn at a pixel position.
struct StatusTextPlace {
    int text;
    int x;
    int y;
};

class proppageStatusAlt final : public DisplayMeterPage {
public:
    static constexpr int kTexts = 30;
    static constexpr int kDialogId = 103;
    using Texts = std::array<std::string, kTexts>;

    // Registers the page as the document's status page (none: nowhere) and formats once.
    proppageStatusAlt(SystemType systemType, CSubBottomData* document, StatusPageSources sources);
    ~proppageStatusAlt();
    proppageStatusAlt(const proppageStatusAlt&) = delete;
    proppageStatusAlt& operator=(const proppageStatusAlt&) = delete;

    // Every text again from the document's latest ping; the next visible tick repaints.
    void loadSettings() override;
    // The page has no meters.
    void setSignalLevel(int32_t, int) override {}
    void setFrequencyRange(float, float, int) override {}
    void setPulseCount(int32_t, int) override {}
    void setPulseDuration(float, int) override {}

    // Takes the pending repaint: true once after each loadSettings.
    bool takeRepaint();

    const Texts& texts() const { return texts_; }
    const std::string& text(int i) const { return texts_[static_cast<size_t>(i)]; }
    StatusPageSensors sensors() const { return sensors_; }
    // Where the texts stand in the layout of the page's system type.
    const std::vector<StatusTextPlace>& layout() const;

    // The formatting itself, for one ping and one set of settings.
    static void format(Texts& texts, SystemType systemType, const LatestValues& latest, const StatusPageSettings& settings);

private:
    StatusPageSettings settings() const;

    SystemType systemType_;
    StatusPageSensors sensors_;
    CSubBottomData* document_;
    StatusPageSources sources_;
    Texts texts_{};
    bool repaintPending_ = false;
};

const std::vector<StatusTextPlace>& statusPageLayout(StatusPageSensors sensors);

}  // namespace qv
