#pragma once
// What the two A-scan views (CWaveFormView beside a side-scan waterfall, CSBWaveFormView
// beside a sub-bottom waterfall) share: a copy of the newest trace's gain-step display values
// and its sample count, its bottom marker, the zoom and scroll offset taken from the
// waterfall beside them, the curve drawn through the values at that zoom, and the back
// buffer made anew when the view's geometry changed. A derived view says which settings it
// follows, what it takes of a trace and how it lays the curve and the marker out.
// User-interface thread only.

#include <QColor>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "display/views/BufferedView.h"

class QPainter;

namespace qv {

class WaveformViewBase : public BufferedView {
public:
    static constexpr QRgb kTrackedBottom = 0xFFE70129;  // RGB(231, 1, 41)
    static constexpr QRgb kMarkedBottom = 0xFF40EF40;   // RGB(64, 239, 64)

    // The settings of the waterfall beside the view; a change that shows at once redraws.
    void applySettings(DisplayState& state) override;
    // Back buffer at the client size (made anew when the geometry changed), then the trace.
    void rebuild();

    int zoom() const { return zoom_; }
    int scrollOffset() const { return scrollOffset_; }
    int sampleCount() const { return sampleCount_; }

protected:
    // Exit codes of a back buffer that cannot be had: the first one, and later ones (0: the
    // view goes without and draws nothing).
    WaveformViewBase(QWidget* parent, int firstImageExit, int laterImageExit);

    void drawTrace(const DisplayMessage& trace, const DisplayState& state) override;
    void resizeEvent(QResizeEvent* event) override;

    // Takes the settings; true when the image must be drawn again at once.
    virtual bool syncSettings(const DisplayState& state) = 0;
    // Takes what the view shows of a trace.
    virtual void takeTrace(const DisplayMessage& trace, const DisplayState& state) = 0;
    // Draws the view into the back buffer (none: nothing).
    virtual void draw() = 0;
    // The client size changed (before the rebuild).
    virtual void resized() {}

    // Keeps a copy of the trace's `count` gain-step values when it has them and count is
    // positive; returns whether it did (otherwise the previous values stay).
    bool keepValues(const DisplayMessage& trace, int32_t count);
    // The curve through the values of the sample count that are held, laid out along the
    // pixel axis from `firstSample` over `cells` cells; `point` places a value of a cell.
    void drawCurve(QPainter& p, int64_t firstSample, int cells,
                   const std::function<QPoint(int cell, uint8_t value)>& point) const;
    QColor bottomColour() const { return QColor::fromRgb(bottomTracked_ ? kTrackedBottom : kMarkedBottom); }

    int32_t sampleCount_ = 0;
    bool bottomTracked_ = false;  // the trace's bottom was tracked or detected
    bool bottomMarker_ = false;   // the document's bottom indicator is on
    int32_t bottomSample_ = 0;
    int zoom_ = 100;
    int scrollOffset_ = 0;

private:
    std::vector<uint8_t> values_;
    int firstImageExit_;
    int laterImageExit_;
    bool imageMade_ = false;
};

}  // namespace qv
