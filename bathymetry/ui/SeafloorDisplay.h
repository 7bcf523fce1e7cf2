#pragma once
// The "Seafloor" display (dialog 410, menu 408 "&View"): the last 1000 seafloor profiles drawn
// as an oblique surface, each older profile one column left and two rows down, coloured by
// depth between MinAltitude and MaxAltitude of the processing block in one of three palettes,
// with a colour legend and a vertical exaggeration of 1..8. The legend stands in a column at
// the left edge; the surface is drawn only right of it, so it never runs into the legend.

#include <array>
#include <string>
#include <vector>

#include "bathymetry/ui/BathyDisplayBase.h"
#include "bathymetry/ui/BathyPalettes.h"

class QAction;

namespace qv {

class SeafloorDisplay final : public BathyDisplayBase {
public:
    static constexpr int kProfiles = 1000;
    static constexpr int kMaxExaggeration = 8;
    // Menu command ids.
    static constexpr int kRainbow = 32917, kGrey = 32918, kSpectrum = 32921;
    static constexpr int kIncreaseExaggeration = 32949, kDecreaseExaggeration = 32948, kClearDisplay = 32922;

    explicit SeafloorDisplay(const BathyDisplayServices& services, QWidget* parent = nullptr);
    void paint() override;

    // The menu commands, by id.
    void command(int id);
    QAction* action(int id) const;

    struct LegendRow {
        int y;
        int height;
        int entry;  // palette entry of the bar
        std::string text;
        // How much of the text stands in the legend column: all of it, but for the exaggeration
        // note of the first row, which runs on over the top of the plot.
        size_t columnChars;
    };
    // The legend of a client of this size (none when too small or no profile is stored).
    std::vector<LegendRow> legend(int width, int height) const;

    SeafloorPalette palette() const { return palette_; }
    float exaggeration() const { return exaggeration_; }
    int storedProfiles() const;

private:
    DisplayArea& areaOf(BathyDisplaySettings& s) const override { return s.seafloorArea; }
    DisplayScales& scalesOf(BathyDisplaySettings& s) const override { return s.seafloorScales; }
    DisplayDataQueues::PointQueue* queue() const override { return services_.queues.seafloorQueue(); }
    void resized() override { clearProfiles(); }
    void clearProfiles();
    void drawSurface(float minAltitude, float maxAltitude);
    void drawLegend(QPainter& p, const std::vector<LegendRow>& rows);
    // The first column of the plot: right of the legend column (its bars, its widest text and a
    // margin), or 1 when no legend is drawn.
    int plotLeft(const std::vector<LegendRow>& rows) const;

    std::array<PointListPtr, kProfiles> profiles_;
    int next_ = 0;  // the slot the next profile goes to
    SeafloorPalette palette_ = SeafloorPalette::Spectrum;
    float exaggeration_ = 1;
    std::array<QAction*, 6> actions_{};
};

}  // namespace qv
