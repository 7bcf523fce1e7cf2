#pragma once
// A floating readout as a small painted window of the main frame: its reading of the latest
// ping shown in 40-pixel heavy type, red while its alarm holds (each row of the pitch/roll
// readout by its own alarm). It refreshes while visible (the frame's pass) and formats again
// after a configuration load (updateText); Enter, Escape and the close box end it as "Done"
// does. Without a display document it keeps what it shows.
//
// User-interface thread only.

#include <QFont>
#include <functional>
#include <optional>
#include <string>

#include "core/app/SystemType.h"
#include "dialogs/alerts/FloatingReadout.h"
#include "ui/ChildWindow.h"

namespace qv {

struct LatestValues;

// Where a readout's inputs come from.
struct ReadoutSources {
    // The latest values of the display document; null while there is no document.
    std::function<const LatestValues*()> latest;
    std::function<AlertSettings()> alerts;
    // "arrayOffset" and "pressureSensorOffset" of the general settings (ft).
    std::function<float()> arrayOffset;
    std::function<float()> pressureSensorOffset;
    // The active survey's depth unit code; none without an active survey (metres).
    std::function<std::optional<int32_t>()> depthUnits;
    SystemType systemType{};
    // The program processes bathymetry; none: it does not.
    std::function<bool()> bathymetric;
};

class FloatingReadoutWindow final : public ui::ChildWindow {
    Q_OBJECT
public:
    FloatingReadoutWindow(ReadoutKind kind, ReadoutSources sources, const QString& caption, QWidget* parent = nullptr);

    void refresh() override;
    void updateText() override;

    const FloatingReadout& readout() const { return readout_; }
    // The text of a row as drawn (pitch/roll: the value; its label apart).
    QString text(int row = 0) const { return QString::fromStdString(readout_.row(row).text); }
    bool alarm(int row = 0) const { return readout_.row(row).alarm; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<ReadoutInputs> inputs() const;
    // The window's title and size follow the reading, then it is drawn again.
    void redraw();
    // The column of the pitch and roll values: clear of the labels in any font.
    int valueColumn() const;

    FloatingReadout readout_;
    ReadoutSources sources_;
    QFont textFont_;
    QFont valueFont_;  // the pitch and roll values
};

}  // namespace qv
