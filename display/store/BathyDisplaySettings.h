#pragma once
// What the four bathymetry displays show and where: for each display whether it is open, its
// drawing area and its scales, plus the point-filter options. The displays fill the flags
// and areas; the interferometry feed writes its scales back when it scales automatically.
// The shared record lives in the DisplaySettings and is written as one step of it.

#include <cstdint>

namespace qv::settings {
class Profile;
}

namespace qv {

struct DisplayArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Only an area at least one pixel wide and high can be drawn into.
    bool usable() const { return right - left >= 1 && bottom - top >= 1; }
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

struct DisplayScales {
    float acrossTrack = 0;  // pixels per metre
    float depth = 0;
};

struct BathyDisplaySettings {
    static constexpr const char* kSection = "BathyDisplayProcessing";

    uint8_t interferometryOpen = 0;
    DisplayArea interferometryArea;
    DisplayScales interferometryScales{0.1f, 0.1f};
    uint8_t DisplayUnfilteredPoints = 1;
    uint8_t DisplayFilterFlags = 0;
    uint8_t DisplayBlankingIndicator = 1;
    uint8_t binningOpen = 0;
    DisplayArea binningArea;
    DisplayScales binningScales{0.1f, 0.1f};
    int32_t uncertaintyMode = 0;  // 1 raw pairs, 2 binned pairs, other not shown
    DisplayArea uncertaintyArea;
    DisplayScales uncertaintyScales{0.0f, 0.0f};
    uint8_t seafloorOpen = 0;
    DisplayArea seafloorArea;
    DisplayScales seafloorScales{0.1f, 0.1f};
    int32_t changeCount = 0;

    void markChanged() { ++changeCount; }

    // Section "BathyDisplayProcessing" of the application profile; each raises the count.
    void loadSettings(const settings::Profile& profile);
    void saveSettings(const settings::Profile& profile);
};

}  // namespace qv
