#pragma once
// The two NMEA navigation dialogs of the "&Navigation" submenu, without their windows:
// - configNav ("Configure NMEA Navigation Input"): the primary navigation input's baud, and
//   the twelve newest lines the sentence parser logged, each marked "OK:" or "??:", rebuilt
//   at most once a second (the time stamp of the last rebuild is shared by every configNav of
//   the program, so reopening within the second shows an empty list until it has passed);
// - configNavOut ("Configure NMEA Navigation Output"): which depth, altitude and heading
//   sentences the serial navigation output sends, and its port and baud.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "dialogs/serial/SerialDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

inline constexpr std::string_view kConfigNavCaption = "Configure NMEA Navigation Input";
inline constexpr std::string_view kConfigNavOutCaption = "Configure NMEA Navigation Output";

class ConfigNav final : public ui::FormModel {
public:
    static constexpr int kBaud = 1103;
    static constexpr int kLines = 1106;
    static constexpr uint32_t kRebuildMs = 1000;

    // lastRebuild: the tick count (ms) of the last rebuild of the line list, shared by every
    // instance.
    ConfigNav(NavigationInput& navigation, std::shared_ptr<uint32_t> lastRebuild);

    void refresh() override;
    void loadSettings() override { pushPending_ = true; }

private:
    void fillBaud();
    void onSelectItem(int id, int index) override;

    NavigationInput& navigation_;
    std::shared_ptr<uint32_t> lastRebuild_;
    int baud_ = 0;
    bool filled_ = false;
};

class ConfigNavOut final : public ui::FormModel {
public:
    static constexpr int kDepth = 1219;      // depthOutput: DPT
    static constexpr int kDepth2 = 1267;     // depthOutput2: the custom depth line
    static constexpr int kHeading = 1266;    // headingOutput: HDG
    static constexpr int kAltitude = 1265;   // altitudeOutput: DBT
    static constexpr int kAltitude2 = 1268;  // altitudeOutput2: the 2P3 line
    static constexpr int kPort = 1688;
    static constexpr int kBaud = 1689;

    ConfigNavOut(GeneralSettings& general, NavOutputPort& output, const PresentPorts& presentPorts);

    void refresh() override;
    // The five flags into the check values; the next refresh shows them.
    void loadSettings() override;

    int depth = 0, depth2 = 0, heading = 0, altitude = 0, altitude2 = 0;

private:
    void fillControls();
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;

    GeneralSettings& general_;
    NavOutputPort& output_;
    PortFlags present_;
    int port_ = 0, baud_ = 0;
    bool filled_ = false;
};

ui::FormLayout configNavLayout();
ui::FormLayout configNavOutLayout();

}  // namespace qv
