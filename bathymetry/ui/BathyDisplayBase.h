#pragma once
// What the four bathymetry displays share: a modeless dialog whose client area below its
// menu (if any) is drawn from a QImage back buffer; the client rectangle, written with scales
// of 0.1 into the display's area of the bathymetry display record whenever it is resized (so
// the processor scales its next lists to the new size); the repaint flag; the newest point
// list of the display's queue; the metre grid with its labels; and "No Data to Display".
//
// The main frame calls paint() on its periodic update (a child window's refresh). Closing the
// window, or its "Done", only tells the owner, which ends the window on its next pass.
// User-interface thread only.

#include <QImage>
#include <functional>

#include "bathymetry/ui/BathyDisplayServices.h"
#include "bathymetry/ui/BathyPlotRecord.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "ui/ChildWindow.h"
#include "ui/TextLabels.h"

class QMenuBar;
class QPainter;

namespace qv {

struct BathyDisplaySettings;
struct DisplayArea;
struct DisplayScales;

class BathyDisplayCanvas;

class BathyDisplayBase : public ui::ChildWindow {
public:
    static constexpr QRgb kBlack = 0xFF000000;
    static constexpr QRgb kPoint = 0xFF10F410;        // RGB(16, 244, 16)
    static constexpr QRgb kText = 0xFFC0C0C0;         // RGB(192, 192, 192)
    static constexpr QRgb kAxis = 0xFF808080;         // RGB(128, 128, 128)
    static constexpr QRgb kButtonFace = 0xFFF0F0F0;
    static constexpr int kStripHeight = 14;
    static constexpr int kPlotMargin = 20;
    static constexpr const char* kNoData = "No Data to Display";

    ~BathyDisplayBase() override;

    // Draws what the display's queue holds (the frame's periodic update).
    virtual void paint() = 0;
    void refresh() override { paint(); }

    const QImage& backBuffer() const { return image_; }
    // The boxes of the labels drawn into the back buffer since it was last reset.
    const std::vector<QRect>& labelBoxes() const { return labels_.boxes(); }
    QSize clientSize() const;
    QWidget* canvas() const;

protected:
    BathyDisplayBase(const BathyDisplayServices& services, const char* caption, QWidget* parent);

    // The display's area and scales in the bathymetry display record.
    virtual DisplayArea& areaOf(BathyDisplaySettings& settings) const = 0;
    virtual DisplayScales& scalesOf(BathyDisplaySettings& settings) const = 0;
    virtual DisplayDataQueues::PointQueue* queue() const = 0;
    // Resized (restored or maximised): the new client size is in force.
    virtual void resized() {}
    // Mouse events on the client area, for the display that edits with the mouse.
    virtual void canvasMouse(QEvent* event) {}

    // The newest list of the queue, older ones freed; null when the queue is empty.
    PointListPtr takeNewest() const;
    // The repaint flag was set: clear it and erase the window. Returns whether it was set.
    bool eraseWhenResized();
    void drawNoData();
    // A fresh back buffer of the client size, filled.
    void resetImage(QRgb fill);
    // The zero axes (dotted grey) and the metre grid with labels (dotted light grey) of the
    // binning and results displays, over plotHeight rows of the buffer.
    void drawAxesAndGrid(QPainter& p, const BathyPlotGeometry& g, int plotHeight) const;
    // The metre grid alone: across-track ticks, depth ticks above ("%4d M") and below ("%3d M").
    void drawMetreGrid(QPainter& p, const BathyPlotGeometry& g, int plotHeight) const;
    void drawZeroAxes(QPainter& p, const BathyPlotGeometry& g, int plotHeight) const;
    // Ticks from the top at ten-unit steps each side of the vertical axis, labelled "%3d <unit>"
    // and "%4d <unit>" (the light grey dotted pen and the 8-pixel font set).
    void drawAcrossGrid(QPainter& p, const BathyPlotGeometry& g, int plotHeight, char unit) const;
    // The rows of ten-unit steps above (or below) the horizontal axis, with their values.
    void forDepthRows(QPainter& p, const BathyPlotGeometry& g, bool above,
                      const std::function<void(int row, int value)>& label) const;
    // Draws a scale label unless it would meet one drawn already.
    void drawLabel(QPainter& p, int x, int baseline, const char* text) const;
    // The tick length of the depth labels.
    static int depthTick(const BathyPlotGeometry& g);
    // The labels' font.
    static void useLabelFont(QPainter& p, int pixels);
    // The strip at the bottom of the client area in the button-face colour.
    void fillStrip(QPainter& p) const;
    // The window's menu bar, made on first use.
    QMenuBar* menu();
    // Shows the back buffer.
    void blit();

    BathyDisplayServices services_;
    QImage image_;
    bool repaint_ = false;
    mutable ui::TextLabels labels_;  // drawn by the const grid helpers

private:
    friend class BathyDisplayCanvas;
    void canvasResized(QSize size);

    BathyDisplayCanvas* canvas_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
};

}  // namespace qv
