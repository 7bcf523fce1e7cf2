#pragma once
// Everything of a side-scan waterfall view that is not a window: the ring of the last 5000
// lines with their raw display values, the row map from image rows back to lines, speed
// correction, the drawing of lines into a 32-bit RGB back buffer (palette lookup straight
// into scan lines, rows moved with memmove), full redraws from the ring, and the settings
// exchange, fitting, drag zoom, scrolling and cursor readout. The window (CWaterFallView)
// owns the back buffer, draws the annotation band and blits; it calls in here for the rest.
// User-interface thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/views/WaterfallDocumentState.h"
#include "display/views/WaterfallLine.h"
#include "display/views/WaterfallPalette.h"
#include "display/views/WaterfallViewState.h"

namespace qv {

class DisplayMessage;

// A 32-bit RGB image the engine draws into (the window's back buffer), client-sized.
struct WaterfallCanvas {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;  // pixels per scan line

    uint32_t* row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};

// Scroll-bar geometry in the Windows sense: positions 0..maximum, page visible.
struct ScrollBarGeometry {
    int maximum = 0;
    int page = 0;
    int position = 0;
};

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Other };

// The position a scroll-bar action moves to from g.position (a line is a quarter page, the
// thumb gives `position`), within 0 .. maximum - page + 1; Other stays.
int steppedScrollPosition(ScrollCode code, const ScrollBarGeometry& g, int position);

class WaterfallEngine {
public:
    static constexpr int kRingSize = 5000;
    static constexpr int kRowMapSize = 1000;
    static constexpr int kBandHeight = 17;
    static constexpr int kSameCountLines = 7;  // lines of a new sample count before a refit
    static constexpr uint32_t kBreakColour = rgb(64, 239, 64);
    static constexpr uint32_t kSurveyDotColour = rgb(18, 64, 255);
    static constexpr int kMaxRedrawTexts = 40;

    // Text written into the image (event annotations): its top-left corner in the image.
    using TextSink = std::function<void(std::string_view text, int x, int y)>;

    WaterfallEngine();
    ~WaterfallEngine();
    WaterfallEngine(const WaterfallEngine&) = delete;
    WaterfallEngine& operator=(const WaterfallEngine&) = delete;

    WaterfallViewState& state() { return state_; }
    const WaterfallViewState& state() const { return state_; }

    // A channel above 5 (or negative) and a kind outside 2..5 are ignored; the side is taken
    // modulo 2.
    void configure(int channel, int side, int kind);
    void setPalette(const WaterfallPalette& palette) { palette_ = palette; }
    const WaterfallPalette& palette() const { return palette_; }
    void setCanvas(const WaterfallCanvas& canvas);
    const WaterfallCanvas& canvas() const { return canvas_; }
    void setTextSink(TextSink sink) { textSink_ = std::move(sink); }

    // What an update asks of the window.
    struct UpdateResult {
        bool redraw = false;    // settings changed: full redraw (after the quiet time)
        bool drawBand = false;  // the annotation band changed
        bool refit = false;     // a new sample count settled: fitToWindow, band, scroll bar
        bool drawn = false;     // a line was taken (the image changed)
    };

    // The trace of the document (hint 1000): builds a line from it and adds it.
    UpdateResult addTrace(DisplayMessage& record, const WaterfallDocumentState& doc);
    // Adds a line to the ring and draws it (a repeated ping is discarded).
    void addLine(std::unique_ptr<WaterfallLine> line);

    // Tiles the background pattern over the image below the band.
    void fillBackground();
    // Draws every line of the ring again from the top of the image.
    void redrawLines();

    // Settings exchange with the document; returns whether a redraw is needed and sets
    // bandChanged when the band must be drawn at once.
    bool syncSettings(WaterfallDocumentState& doc, bool& bandChanged);
    void fitToWindow();
    // End of a left-button drag at (x, y); needs a known document and a newest line.
    void dragZoom(int x, int y);
    void startDrag(int x, int y);
    ScrollBarGeometry scrollBar() const;
    // Moves the view by a scroll-bar action; returns the new position.
    int scroll(ScrollCode code, int position);
    // Writes the ping number under the last mouse position into the document: -1 above the
    // image or on a row that shows no line; a row whose line was overwritten leaves it.
    void updateCursorReadout(WaterfallDocumentState& doc) const;

    // Inspection.
    const WaterfallLine* newestLine() const { return newest_; }
    const WaterfallLine* ringLine(int index) const;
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
    bool documentKnown() const { return documentKnown_; }
    void setDocumentKnown(bool known) { documentKnown_ = known; }

private:
    struct Pacing;
    struct Placement;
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
    void localViewChange();
    double metresPerPixel(double metresPerSample) const;
    bool distanceMarkDue(const WaterfallLine& line, Mode mode);
    int groundSample(double g, double h, double m) const;
    double groundAltitude(const WaterfallLine& line, double m) const;

    WaterfallViewState state_;
    WaterfallPalette palette_;
    WaterfallCanvas canvas_;
    TextSink textSink_;

    std::array<std::unique_ptr<WaterfallLine>, kRingSize> ring_;
    int writeIndex_ = 0;
    const WaterfallLine* newest_ = nullptr;
    int64_t lastPing_ = -1;
    std::unique_ptr<Pacing> live_;

    struct RowEntry {
        int16_t first = -1;
        int16_t last = -1;
    };
    std::array<RowEntry, kRowMapSize> rowMap_{};
    int rowWrite_ = 0;

    uint32_t markTime_ = 0;
    uint32_t markPing_ = 0;
    int32_t lastAnnotated_ = 0;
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
    bool documentKnown_ = false;
};

}  // namespace qv
