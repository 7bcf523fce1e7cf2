#pragma once
// Everything of a side-scan waterfall view that is not a window: the ring of the last 5000
// lines with their raw display values, the row map from image rows back to lines, speed
// correction, the drawing of lines into a 32-bit RGB back buffer (palette lookup straight
// into scan lines; the rows under the band kept as a ring whose origin moves as lines come,
// so a line costs its own rows, not the image's), full redraws from the ring and the fit of the
// geometry to the newest line. The window (CWaterFallView) owns the back buffer, draws the
// annotation band and blits; the operator's zoom, scrolling, settings exchange and cursor
// readout are WaterfallInteraction's. User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/views/WaterfallEngineBase.h"
#include "display/views/WaterfallLine.h"
#include "display/views/WaterfallViewState.h"

namespace qv {

class WaterfallEngine final : public WaterfallEngineBase {
public:
    static constexpr int kRowMapSize = 1000;
    static constexpr int kBandHeight = 17;
    static constexpr int kSameCountLines = 7;  // lines of a new sample count before a refit
    static constexpr uint32_t kBreakColour = rgb(64, 239, 64);
    static constexpr uint32_t kSurveyDotColour = rgb(18, 64, 255);
    static constexpr int kMaxRedrawTexts = 40;

    WaterfallEngine();
    ~WaterfallEngine() override;

    WaterfallViewState& state() { return state_; }
    const WaterfallViewState& state() const { return state_; }

    // A channel above 5 (or negative) and a kind outside 2..5 are ignored; the side is taken
    // modulo 2.
    void configure(int channel, int side, int kind);

    // A line built from the trace (a copy of its display values), added to the ring and drawn.
    TraceResult addTrace(const DisplayMessage& record, const DisplayState& state) override;
    // Adds a line to the ring and draws it (a repeated ping is discarded).
    void addLine(std::unique_ptr<WaterfallLine> line);

    // Tiles the background pattern over the image below the band.
    void fillBackground() override;
    // Draws every line of the ring again from the top of the image.
    void redrawLines();
    void redraw() override { redrawLines(); }
    // The newest line fills the width (zoom from its sample count, ground scale from its
    // across-track extent); scroll offset 0, one row per line. Zoom 100 without a line.
    void fitGeometry() override;
    int traceCount() const override { return ring_.count(); }

    // Inspection.
    const WaterfallLine* newestLine() const { return ring_.newest(); }
    const WaterfallLine* ringLine(int index) const { return ring_.at(index); }
    // Ring index of the first line shown on image row r (0 = just under the band), or -1.
    int rowLine(int imageRow) const;
    // A row-map entry (0..999): the first and last ring index of the lines on that row (-1:
    // none); out-of-range entries are empty. Row r is entry (rowWriteIndex() - 1 - r) mod 1000.
    struct RowSpan {
        int first = -1;
        int last = -1;
    };
    RowSpan rowEntry(int entry) const;
    int rowWriteIndex() const { return rowWrite_; }
    int lastSampleCount() const { return lastCount_; }

private:
    struct Pacing;
    enum class Mode { Live, Redraw };

    void addLine(std::unique_ptr<WaterfallLine> line, bool fitFirst);
    void place(WaterfallLine& line, int ringIndex, Pacing& pacing, Mode mode, int& row);
    void startGroup(Pacing& pacing, const WaterfallLine& line, int ringIndex);
    void combine(Pacing& pacing, const WaterfallLine& line);
    // Draws a line (rows times); returns the rows the line took, including mark and break.
    int drawLine(const WaterfallLine& line, int rows, Mode mode, int row, bool& distanceMark);
    int fillSlant(const WaterfallLine& line);
    int fillGround(const WaterfallLine& line, double metresPerSample);
    void writeRow(int y, const WaterfallLine& line, int lastPixel);
    void decorateRow(int y, const WaterfallLine& line, double metresPerSample);
    void fullWidthLine(int y, uint32_t colour);
    void scrollDown(int rows);
    void setFromNadir(int y, int side, int p, uint32_t colour);
    void enterRows(int first, int last, int entries, Mode mode);
    double metresPerPixel(double metresPerSample) const;
    bool distanceMarkDue(const WaterfallLine& line, Mode mode);
    int groundSample(double g, double h, double m) const;
    double groundAltitude(const WaterfallLine& line, double m) const;
    void canvasChanged() override;

    WaterfallViewState state_;
    TraceRing<WaterfallLine, kRingSize> ring_;
    int64_t lastPing_ = -1;
    std::unique_ptr<Pacing> live_;

    struct RowEntry {
        int16_t first = -1;
        int16_t last = -1;
    };
    std::array<RowEntry, kRowMapSize> rowMap_{};
    int rowWrite_ = 0;

    int redrawEntry_ = kRowMapSize - 1;
    struct PendingText {
        std::string text;
        int row = 0;
    };
    std::vector<PendingText> redrawTexts_;

    std::vector<uint8_t> pixels_;  // one row of palette indices, counted from the nadir
    int lastCount_ = 0;
    int candidateCount_ = 0;
    int candidateRepeats_ = 0;
};

}  // namespace qv
