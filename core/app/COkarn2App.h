#pragma once
// The application object: the state of the running program that every subsystem reads,
// above all systemType, the sonar model chosen at start-up, and the columns of the system-type
// table copied into it, and the program's settings profile. The program object owns one; the
// subsystems that read it are given it by reference.
//
// Fields that start-up fills and that stay fixed afterwards are plain; they are written
// before any worker thread starts. Words that threads exchange while the program runs are
// atomic; texts that may change while running are behind accessors with their own lock.
// The window-layout block and the Qt start-up live with the main window; the pane proportions
// and recorded pane sizes with the display frames (PaneLayoutState).

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "common/settings/ProfileFiles.h"
#include "core/app/SystemTypeTable.h"

namespace qv {

class COkarn2App {
public:
    static constexpr int kInitialSystemType = 8;  // before "systemType.ncf" is read
    static constexpr std::string_view kVersionText = " Version 43.0.1.103";

    COkarn2App();
    COkarn2App(const COkarn2App&) = delete;
    COkarn2App& operator=(const COkarn2App&) = delete;

    // Every field back to its initial value (the first step of start-up).
    void resetToInitialValues();

    // The traits of the running model: those of the row of systemType.
    const SonarTraits& traits() const { return systemTypeTraits(systemType.load()); }

    // Clears every table column, then copies the row's columns, its model title when it has
    // one, and the settings paths: baseFolder + name, or "." + name with no base folder.
    void applySystemTypeRow(const SystemTypeRow& row, std::string_view baseFolder);

    // The program's settings profile; its application profile is the INI file that settings
    // without a file of their own use.
    settings::Profile& profile() { return profile_; }
    const settings::Profile& profile() const { return profile_; }
    std::string profileName() const;
    void setProfileName(std::string_view windowsPath);

    // Texts.
    std::string systemTitle() const;
    void setSystemTitle(std::string title);
    std::string modelTitle() const;
    // Sets the model title; with raiseTitleChanged the main frame's tick shows it.
    void setModelTitle(std::string title, bool raiseTitleChanged);
    // The main frame's tick: the new model title when titleChanged was set (clearing it).
    bool takeTitleChange(std::string& title);
    std::string lastUsedFile() const;
    void setLastUsedFile(std::string path);
    std::string defaultsFile() const;
    void setDefaultsFile(std::string path);
    std::string versionText() const { return std::string(kVersionText); }

    // Fixed after start-up. systemType is atomic because every thread reads it.
    std::atomic<int> systemType{kInitialSystemType};
    int displayLayout = 0;
    int sonarFamily = 0;
    uint8_t noSaveMode = 0;
    uint8_t auvType = 0;
    int bathyFrequency = 0;
    uint8_t sonarNmeaMerge = 0;
    std::array<uint8_t, 4> auvStartPing{};  // sub-bottom, side-scan low, high, very high
    std::atomic<uint8_t> recordWhenPinging{0};
    std::atomic<uint8_t> sonarSettingsFresh{0};
    int waterfallArrangement = 0;
    int subBottomArrangement = 0;
    int screenWidth = 0;
    int screenHeight = 0;

    // Exchanged between threads while running.
    std::atomic<int32_t> topsideOutputMode{0};
    std::atomic<int32_t> dataArrived{0};
    std::atomic<uint8_t> sonarStatusFlag{0};
    std::atomic<int32_t> shownStatus{-1};
    std::atomic<uint32_t> pingFlags{0};  // bit 0 side-scan low, 1 high, 2 very high on
    std::atomic<int32_t> appliedPingFlags{-1};
    std::atomic<int32_t> singlePulseDisplay{0};
    std::atomic<int32_t> appliedSinglePulse{-1};
    std::atomic<uint8_t> startingUp{1};
    // [0] asks the main frame to close; [1] restart required after a system-type change.
    std::array<std::atomic<uint8_t>, 2> closeRequest{};
    std::atomic<uint8_t> titleChanged{0};
    // The frequency the two-frequency sonars work on: 1 low, 2 high (the pulse calibration's
    // frequency choice sets it, the frame's layout follows it).
    static constexpr int32_t kLowFrequency = 1;
    static constexpr int32_t kHighFrequency = 2;
    std::atomic<int32_t> activeFrequency{kLowFrequency};

private:
    settings::Profile profile_;
    mutable std::mutex textMutex_;
    std::string systemTitle_;
    std::string modelTitle_;
    std::string lastUsedFile_;
    std::string defaultsFile_;
};

}  // namespace qv
