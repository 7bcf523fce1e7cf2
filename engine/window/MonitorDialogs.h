#pragma once
// The contents of the engine's monitoring dialogs and of the Processing dialog. Each value is a
// QLabel whose object name is its control id, filled from the dialog's texts (MonitorTexts.h);
// refresh() formats every text from the sources, then updates the labels. The Processing dialog
// changes the manual sound speed and its override; it is not refreshed by the timer.
// User-interface thread only.

#include <QColor>
#include <map>

#include "engine/window/EngineView.h"
#include "engine/window/MonitorTexts.h"
#include "engine/window/MonitoringDialog.h"

class QCheckBox;
class QGridLayout;
class QLabel;

namespace qv::ui {
class StepArrows;
class ValueBox;
}  // namespace qv::ui

namespace qv::engine {

// A monitoring dialog whose values are labels by control id.
class TextMonitorDialog : public MonitoringDialog {
    Q_OBJECT
public:
    using MonitoringDialog::MonitoringDialog;
    // The label's text, empty for a control the dialog does not have.
    QString valueText(int control) const;
    QLabel* valueLabel(int control) const;

protected:
    // A value label for the control at the grid cell.
    QLabel* addValue(QGridLayout* grid, int row, int column, int control);
    void showTexts(const MonitorTexts& texts);

private:
    std::map<int, QLabel*> values_;
};

class ConnectionDisplayDialog final : public TextMonitorDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 130;
    ConnectionDisplayDialog(const SocketStates& sockets, QWidget* parent);
    void refresh();

private:
    const SocketStates& sockets_;
};

class ProcessingParametersDisplay final : public TextMonitorDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 134;
    ProcessingParametersDisplay(const EngineRecords& records, QWidget* parent);
    void refresh();

private:
    const EngineRecords& records_;
};

class ProcessingStatisticsDisplay final : public TextMonitorDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 132;
    static constexpr QRgb kChangedAltitude = 0xFFE01010;  // RGB(224, 16, 16)
    ProcessingStatisticsDisplay(const EngineRecords& records, QWidget* parent);
    void refresh();
    bool altitudeHighlighted() const { return altitudeChanged_; }

private:
    const EngineRecords& records_;
    bool altitudeChanged_ = false;
};

class SituationDisplaysAndOptions final : public TextMonitorDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 131;
    SituationDisplaysAndOptions(const SituationState& situation, QWidget* parent);
    // From the statistics block the tick computed; the sources are read anew first.
    void refresh(const EngineSensorStatistics& statistics);

private:
    const SituationState& situation_;
    SituationSources sources_;
};

class BathymetricProcessingControls final : public MonitoringDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 135;
    static constexpr int kSoundSpeedBox = 1040;
    static constexpr int kSoundSpeedArrows = 1041;
    static constexpr int kOverride = 1039;
    static constexpr double kMinSoundSpeed = 1400.0;
    static constexpr double kMaxSoundSpeed = 1700.0;

    BathymetricProcessingControls(SituationState& situation, QWidget* parent);
    ui::ValueBox* soundSpeedBox() const { return box_; }
    ui::StepArrows* arrows() const { return arrows_; }
    QCheckBox* overrideBox() const { return override_; }

private:
    void step(int delta);
    QString shownSpeed() const;

    SituationState& situation_;
    ui::ValueBox* box_;
    ui::StepArrows* arrows_;
    QCheckBox* override_;
};

}  // namespace qv::engine
