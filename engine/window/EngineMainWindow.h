#pragma once
// The engine's main window: its processing counters, the menu that opens the monitoring
// dialogs and the Processing dialog, and the 250 ms timer that runs the status tick (status messages to Quorvane, the
// close after a shutdown request). It keeps the placements of itself and of the four
// monitoring dialogs in the engine's settings file ("MainPosition", "ProcessingPosition",
// "ProcessingParametersPosition", "ConnectionPosition", "SituationPosition") and reopens at
// start the dialogs that were open when it last closed. It has no close button: File "Exit",
// a shutdown request and a close from the system all take the same close path, which saves
// the placements.

#include <QDialog>
#include <QTimer>
#include <array>
#include <map>

#include "common/settings/ProfileFiles.h"
#include "common/settings/WindowPlacement.h"
#include "engine/window/EngineView.h"
#include "engine/window/StatusTick.h"

class QAction;
class QLabel;

namespace qv::engine {

class BathymetricProcessingControls;
class MonitoringDialog;

class EngineMainWindow : public QDialog {
    Q_OBJECT
public:
    // Menu command ids.
    static constexpr int kExit = 32775;
    static constexpr int kResetDialogs = 32771;
    static constexpr int kConnectionStatus = 32773;
    static constexpr int kAuxiliarySensors = 32774;
    static constexpr int kProcessingParameters = 32777;
    static constexpr int kProcessingDetails = 32778;
    static constexpr int kProcessingControl = 32780;
    static constexpr int kAbout = 16;
    // Counter controls.
    static constexpr int kProcessedPings = 1024;
    static constexpr int kPartialPings = 1026;
    static constexpr int kDetectedAltitudes = 1037;
    static constexpr int kLastAltitude = 1056;
    static constexpr int kSoundVelocity = 1057;
    static constexpr int kPortAngleSets = 1035;
    static constexpr int kStarboardAngleSets = 1036;

    static constexpr int kTickMs = 250;
    static constexpr int kResetWidth = 242;
    static constexpr int kResetHeight = 208;

    enum class Monitor { AuxiliarySensors, Connection, ProcessingDetails, ProcessingParameters };
    static constexpr int kMonitorCount = 4;

    // view: what the monitoring dialogs show and the Processing dialog changes.
    EngineMainWindow(StatusTick& tick, const EngineView& view, settings::Profile& profile, QWidget* parent = nullptr);
    ~EngineMainWindow() override;

    // Runs a menu command as its menu item does.
    void trigger(int command);
    QAction* action(int command) const;
    // The open monitoring dialog, or null.
    QDialog* monitor(Monitor m) const;
    QDialog* processingDialog() const;
    QString counterText(int control) const;
    bool altitudeHighlighted() const { return altitudeChanged_; }
    QTimer& timer() { return timer_; }

    // One timer tick: the open connection, details and parameters dialogs are refreshed, the
    // status tick runs, then the open auxiliary sensors dialog shows its statistics.
    void tick();
    // Escape: the engine stays (File "Exit" ends it).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildCounters();
    void restorePlacements();
    MonitoringDialog* makeMonitor(Monitor m);
    void openMonitor(Monitor m);
    void closeMonitor(Monitor m);
    void toggleMonitor(Monitor m);
    void toggleProcessing();
    void resetDialogs();
    void saveAll();
    void showAbout();

    StatusTick& tick_;
    EngineView view_;
    settings::Profile& profile_;
    QTimer timer_;
    std::map<int, QAction*> actions_;
    std::map<int, QLabel*> counters_;
    std::array<MonitoringDialog*, kMonitorCount> monitors_{};
    std::array<settings::WindowPlacementRecord, kMonitorCount> placements_{};
    std::array<bool, kMonitorCount> active_{};
    settings::WindowPlacementRecord mainPlacement_;
    BathymetricProcessingControls* processing_ = nullptr;
    bool altitudeChanged_ = false;
    bool closing_ = false;
};

}  // namespace qv::engine
