#pragma once
// The "Bathymetric Results" display (dialog 400, menu 401 "&View"): the soundings of the last
// ping in an across-track / depth section, coloured by the filter that rejected them, with the
// processing gates drawn over them (the swath gates, the angle gates, the maximum swath gate
// marks, the blanking circle of the minimum processing range) and a strip of the engine's
// counters. The operator moves the swath and angle gates with the mouse; the view menu chooses
// which filtered soundings show.
//
// The engine's counters come from the program's engine status records, which the display
// asks to keep the engine status while it is open; it reads them when it paints.

#include <array>

#include "bathymetry/ui/BathyDisplayBase.h"

class QAction;

namespace qv {

class BathymetricInterferometryDisplay final : public BathyDisplayBase {
public:
    // Menu command ids.
    static constexpr int kUnfilteredPoints = 32902, kGatedPoints = 32915, kAllFilters = 32905;
    static constexpr int kEchoStrengthFilter = 32897, kQualityFilter = 32898, kSnrFilter = 32899;
    static constexpr int kWaterColumnFilter = 32900, kOutlierFilter = 32901, kBlankingIndicator = 32916;
    // Colours.
    static constexpr QRgb kGate = 0xFFF40FF4;      // RGB(244, 15, 244)
    static constexpr QRgb kFiltered = 0xFFF4FF28;  // RGB(244, 255, 40)
    static constexpr QRgb kAllFiltered = 0xFFD8D8D8;
    // Drag modes.
    enum Drag { kNone = 0, kPortAngle = 1, kStbdAngle = 2, kPortSwath = 3, kStbdSwath = 4 };

    explicit BathymetricInterferometryDisplay(const BathyDisplayServices& services, QWidget* parent = nullptr);
    ~BathymetricInterferometryDisplay() override;
    void paint() override;

    // The menu commands, by id.
    void command(int id);
    QAction* action(int id) const;
    int dragMode() const { return drag_; }

    // The counter strip's texts at the current width: label and value pairs.
    std::vector<std::pair<std::string, std::string>> counterTexts() const;

private:
    DisplayArea& areaOf(BathyDisplaySettings& s) const override { return s.interferometryArea; }
    DisplayScales& scalesOf(BathyDisplaySettings& s) const override { return s.interferometryScales; }
    DisplayDataQueues::PointQueue* queue() const override { return services_.queues.interferometryQueue(); }
    void canvasMouse(QEvent* event) override;
    void syncMenu();
    void drawRecord(const BathyPlotRecord& record);
    void drawCounters(QPainter& p);
    bool editable(bool needVertical) const;
    void setSwathGate(int x);
    void setAngleGate(int x, int y);

    std::array<QAction*, 9> actions_{};
    BathyPlotGeometry kept_;  // of the last drawn record, for the mouse
    bool haveKept_ = false;
    int32_t lastChangeCount_ = -1;
    int32_t lastBinningMethod_ = 3;
    int32_t lastWaterColumn_ = -1;
    int drag_ = kNone;
    bool jumpPending_ = false;
    QPoint jumpTo_;
};

}  // namespace qv
