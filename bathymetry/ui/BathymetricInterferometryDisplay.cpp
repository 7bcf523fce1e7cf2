/*
 * Shows the soundings of a ping coloured by their filter flags and lets the mouse move the gates
 * drawn over them. Each paint first brings the menu in line with the shared settings, then draws
 * the newest list and keeps its geometry in kept_. The mouse code turns pixels back into metres
 * and degrees with that geometry, so it works only after a record was drawn for the present size.
 * New gate values go to the shared binning settings and are not drawn here at once; the lines move
 * when a later list carries the new positions.
 */
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "bathymetry/state/BathyProcessingState.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "core/settings/BathyBinningSettings.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "display/store/BathyDisplaySettings.h"

namespace qv {

namespace {

// The constructor makes one action per row and stores it at the row's index in actions_, which has
// nine places: a new row needs a larger array. syncMenu() uses action(id) without a null test, so
// each id it asks for must stay in this table.
struct MenuItem {
    int id;
    const char* text;
    bool separatorBefore;
};
// In menu order (positions 0, 2, 3, 5..9, 11 with the separators).
constexpr MenuItem kItems[] = {
    {BathymetricInterferometryDisplay::kUnfilteredPoints, "&Unfiltered Points", false},
    {BathymetricInterferometryDisplay::kGatedPoints, "&Gated Points", true},
    {BathymetricInterferometryDisplay::kAllFilters, "&All Filters", false},
    {BathymetricInterferometryDisplay::kEchoStrengthFilter, "&Echo Strength Filter", true},
    {BathymetricInterferometryDisplay::kQualityFilter, "&Quality Filter", false},
    {BathymetricInterferometryDisplay::kSnrFilter, "&SNR Filter", false},
    {BathymetricInterferometryDisplay::kWaterColumnFilter, "&Water Column Filter", false},
    {BathymetricInterferometryDisplay::kOutlierFilter, "&Outlier Filter", false},
    {BathymetricInterferometryDisplay::kBlankingIndicator, "&Blanking Indicator", true},
};

// A point's flags and DisplayFilterFlags share this bit layout, so ANDing the two tells whether a
// point was rejected by a filter whose view is chosen.
constexpr uint8_t kGatedBit = 0x40;
constexpr uint8_t kAllFiltersBit = 0x20;
constexpr uint8_t kFilterBits = 0x1f;
constexpr uint8_t kOutlierBit = 0x01;
constexpr uint8_t kWaterColumnBit = 0x02;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Keeps a 32-bit counter inside the range of int before the cast: 4294967295 shows as 294967295.
constexpr uint32_t kCounterModulus = 1'000'000'000;

// Returns 0 for ids that are not one of the five exclusive filters; command() takes that as an
// unknown command and changes nothing.
uint8_t filterBitOf(int id) {
    switch (id) {
        case BathymetricInterferometryDisplay::kEchoStrengthFilter: return 0x04;
        case BathymetricInterferometryDisplay::kQualityFilter: return 0x08;
        case BathymetricInterferometryDisplay::kSnrFilter: return 0x10;
        case BathymetricInterferometryDisplay::kWaterColumnFilter: return kWaterColumnBit;
        case BathymetricInterferometryDisplay::kOutlierFilter: return kOutlierBit;
        default: return 0;
    }
}

}  // namespace

BathymetricInterferometryDisplay::BathymetricInterferometryDisplay(const BathyDisplayServices& services,
                                                                   QWidget* parent)
    : BathyDisplayBase(services, "Bathymetric Results", parent) {
    QMenu* view = menu()->addMenu("&View");
    for (size_t i = 0; i < std::size(kItems); ++i) {
        if (kItems[i].separatorBefore) view->addSeparator();
        const int id = kItems[i].id;
        // The action is wired to the user's trigger, which setChecked() does not raise, so
        // syncMenu() can set the check marks without running command() again.
        actions_[i] = view->addAction(kItems[i].text, this, [this, id] { command(id); });
        actions_[i]->setCheckable(true);
        actions_[i]->setData(id);
    }
    // Paired with the destructor, so the status is asked for exactly as long as this window
    // exists.
    if (services_.engineStatus) services_.engineStatus->setResultsDisplayOpen(true);
    canvas()->setCursor(Qt::CrossCursor);
}

BathymetricInterferometryDisplay::~BathymetricInterferometryDisplay() {
    if (services_.engineStatus) services_.engineStatus->setResultsDisplayOpen(false);
}

QAction* BathymetricInterferometryDisplay::action(int id) const {
    for (QAction* a : actions_)
        if (a && a->data().toInt() == id) return a;
    return nullptr;
}

// --- The menu ---

void BathymetricInterferometryDisplay::command(int id) {
    const bool changed = services_.settings.changeBathyDisplay([id](BathyDisplaySettings& d) {
        switch (id) {
            case kUnfilteredPoints: d.DisplayUnfilteredPoints = d.DisplayUnfilteredPoints ? 0 : 1; break;
            case kGatedPoints: d.DisplayFilterFlags ^= kGatedBit; break;
            case kAllFilters: d.DisplayFilterFlags ^= kAllFiltersBit; break;
            case kBlankingIndicator: d.DisplayBlankingIndicator = d.DisplayBlankingIndicator ? 0 : 1; break;
            default: {
                const uint8_t bit = filterBitOf(id);
                if (!bit) return false;
                // One filter at a time; choosing the chosen one again shows none.
                const uint8_t kept = d.DisplayFilterFlags & static_cast<uint8_t>(~kFilterBits);
                // With flags 0x61, choosing the SNR filter (0x10) keeps 0x60 and gives 0x70;
                // choosing it again gives 0x60. The gated and all-filters views are untouched.
                d.DisplayFilterFlags = (d.DisplayFilterFlags & bit) ? kept : static_cast<uint8_t>(kept | bit);
            }
        }
        return true;
    });
    if (!changed) return;
    syncMenu();
}

// Brings the menu in line with settings that other code may also change: the configuration dialog,
// for one, alters the filter flags, the binning method and the water column switch. Each part is
// touched only when its remembered value differs from the present one.
void BathymetricInterferometryDisplay::syncMenu() {
    BathyDisplaySettings d = services_.settings.getBathyDisplay();
    const int32_t method = services_.binning.binningMethod.load();
    const int32_t waterColumn = services_.binning.WaterColumnFilter.load();
    // A filter view the processing cannot show is dropped.
    const bool outlierGone = (d.DisplayFilterFlags & kOutlierBit) && method == 2;
    const bool waterGone = (d.DisplayFilterFlags & kWaterColumnBit) && waterColumn == 0;
    if (outlierGone || waterGone) {
        // The whole flag byte goes to zero, so the gated and all-filters views are switched off
        // along with the impossible one. The copy returned is used below, so the check marks show
        // the new state in this same pass.
        d = services_.settings.updateBathyDisplay([](BathyDisplaySettings& shared) {
            shared.DisplayFilterFlags = 0;
            shared.markChanged();
            return shared;
        });
    }
    if (d.changeCount != lastChangeCount_) {
        lastChangeCount_ = d.changeCount;
        action(kUnfilteredPoints)->setChecked(d.DisplayUnfilteredPoints == 1);
        action(kBlankingIndicator)->setChecked(d.DisplayBlankingIndicator == 1);
        action(kGatedPoints)->setChecked(d.DisplayFilterFlags & kGatedBit);
        action(kAllFilters)->setChecked(d.DisplayFilterFlags & kAllFiltersBit);
        for (int id : {kEchoStrengthFilter, kQualityFilter, kSnrFilter, kWaterColumnFilter, kOutlierFilter})
            action(id)->setChecked(d.DisplayFilterFlags & filterBitOf(id));
    }
    // lastBinningMethod_ starts at 3 and lastWaterColumn_ at -1, values that differ from the usual
    // settings, so the first pass sets the enabled state of both items.
    if (method != lastBinningMethod_) {
        lastBinningMethod_ = method;
        if (method == 2) action(kOutlierFilter)->setChecked(false);
        action(kOutlierFilter)->setEnabled(method != 2);
    }
    if (waterColumn != lastWaterColumn_) {
        lastWaterColumn_ = waterColumn;
        if (waterColumn == 0) action(kWaterColumnFilter)->setChecked(false);
        action(kWaterColumnFilter)->setEnabled(waterColumn != 0);
    }
}

// --- Painting ---

void BathymetricInterferometryDisplay::paint() {
    // Runs before the drawing because it may clear filter flags that drawRecord() reads. It also
    // runs when no list is waiting, so the menu stays current while no pings arrive.
    syncMenu();
    PointListPtr list = takeNewest();
    if (!list) {
        eraseWhenResized();
        return;
    }
    drawRecord(BathyPlotRecord(*list));
}

void BathymetricInterferometryDisplay::drawRecord(const BathyPlotRecord& record) {
    const BathyPlotGeometry& g = record.geometry();
    // Kept even if nothing of the record turns out to be drawable; editable() decides later
    // whether the geometry can serve the mouse.
    kept_ = g;
    haveKept_ = true;
    const BathyDisplaySettings d = services_.settings.getBathyDisplay();
    const int32_t method = services_.binning.binningMethod.load();
    resetImage(kButtonFace);
    const int width = image_.width();
    const int plotHeight = image_.height() - kPlotMargin;
    QPainter p(&image_);
    p.fillRect(0, 0, width, plotHeight, QColor(kBlack));
    const uint8_t F = d.DisplayFilterFlags;
    const bool unfiltered = d.DisplayUnfilteredPoints == 1;
    for (uint32_t i = 0; i < record.count(); ++i) {
        const BathyPlotPoint pt = record.point(i);
        // The negated form also drops NaN coordinates. Both the record's width and the image's
        // width limit x, since the list may have been made for another window size.
        if (!(pt.x >= 0 && pt.x < g.plot.width() && pt.x < width && pt.y >= 0 && pt.y < plotHeight)) continue;
        const uint8_t f = pt.flags;
        QRgb colour = 0;
        // The first match wins. With the echo strength and all-filters views chosen (F = 0x24), a
        // point flagged 0x0C is drawn in kFiltered because bit 0x04 matches, while one flagged
        // 0x08 gets kAllFiltered. With angle binning (method 2) a point with only the outlier bit
        // counts as unfiltered.
        if (unfiltered && (f == 0 || (f == 1 && method == 2))) colour = kPoint;
        else if (f & F & kGatedBit) colour = kGate;
        else if (f & F & kFilterBits) colour = kFiltered;
        else if ((f & kFilterBits) && (F & kAllFiltersBit)) colour = kAllFiltered;
        else continue;
        image_.setPixel(static_cast<int>(pt.x), static_cast<int>(pt.y), colour);
    }
    // axisY has no lower bound here: a zero-depth row above the top of the plot still leaves the
    // gates worth drawing, and the painter clips them to the image.
    if (g.axisX >= 0 && g.axisX < g.plot.width() && g.axisY < plotHeight) {
        const int across = g.plot.height() - kPlotMargin;
        // The marks of the maximum swath gate are 20 pixels long in a tall plot, a tenth of its
        // height in a lower one (150 gives 15), and vanish at 20 pixels or less.
        const int tick = across > 200 ? 20 : across > 20 ? across / 10 : 0;
        // The circle is filled with black after the points are set, so it hides the soundings
        // inside the blanking radius. It must come before the axes and gate lines, which would
        // otherwise be covered.
        if (d.DisplayBlankingIndicator == 1) {
            p.setPen(QPen(QColor(kGate), 1, Qt::DotLine));
            p.setBrush(QColor(kBlack));
            p.drawEllipse(QPointF(g.axisX, g.axisY), g.blankingRadius * g.scaleX, g.blankingRadius * g.scaleY);
            p.setBrush(Qt::NoBrush);
        }
        drawZeroAxes(p, g, plotHeight);
        p.setPen(QPen(QColor(kGate), 1, Qt::DashLine));
        p.drawLine(g.portAngleX, g.portAngleY, g.axisX, g.axisY);
        p.drawLine(g.axisX, g.axisY, g.stbdAngleX, g.stbdAngleY);
        p.drawLine(g.swathPort, 0, g.swathPort, plotHeight);
        p.drawLine(g.swathStbd, 0, g.swathStbd, plotHeight);
        if (services_.binning.EnableMaxSwathGate.load() != 0) {
            p.setPen(QPen(QColor(kGate), 1, Qt::DotLine));
            p.drawLine(g.maxSwathPort, 0, g.maxSwathPort, tick);
            p.drawLine(g.maxSwathStbd, 0, g.maxSwathStbd, tick);
        }
        drawMetreGrid(p, g, plotHeight);
    }
    fillStrip(p);
    drawCounters(p);
    p.end();
    blit();
}

std::vector<std::pair<std::string, std::string>> BathymetricInterferometryDisplay::counterTexts() const {
    EngineStatus status;
    bool known = false;
    if (services_.engineStatus) {
        const auto record = services_.engineStatus->engineStatus();
        // An update count of zero means no status has arrived, and then the body is not copied;
        // the labels still appear, with empty values.
        known = record.updates > 0;
        if (known) std::memcpy(&status, record.body.data(), sizeof status);
    }
    // Until the engine's first status since the display opened, its counters are not known.
    auto number = [known](uint32_t v) { return known ? std::to_string(static_cast<int>(v % kCounterModulus)) : std::string(); };
    std::vector<std::pair<std::string, std::string>> out;
    const int width = clientSize().width();
    if (width > 150) out.emplace_back("Processed Pings:", number(status.processedPings));
    if (width > 330) out.emplace_back("Detected Altitudes:", number(status.detectedAltitudes));
    if (width >= 531)
        out.emplace_back("Angle Sets:",
                         known ? number(status.portAngleSets) + " / " + number(status.starboardAngleSets) : std::string());
    return out;
}

void BathymetricInterferometryDisplay::drawCounters(QPainter& p) {
    static constexpr int kLabelX[] = {0, 170, 350};
    static constexpr int kValueX[] = {90, 280, 410};
    QFont font("MS Sans Serif");
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(Qt::black);
    const int y = image_.height() - kStripHeight + p.fontMetrics().ascent();
    // counterTexts() adds at most three pairs, in the order of the columns above; a fourth needs a
    // further entry in both position tables.
    const auto texts = counterTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        p.drawText(kLabelX[i], y, QString::fromStdString(texts[i].first));
        p.drawText(kValueX[i], y, QString::fromStdString(texts[i].second));
    }
}

// --- Gate editing ---

bool BathymetricInterferometryDisplay::editable(bool needVertical) const {
    // Only over a record drawn for the current size: after a resize the pixels are stale.
    const QSize size = clientSize();
    // The zero-scale tests protect the divisions in the two gate setters. Only the angle gate
    // divides by scaleY, so only it asks for needVertical.
    return haveKept_ && kept_.plot == PlotRect{0, 0, size.width(), size.height()} && kept_.axisX > 0 &&
           kept_.axisY > 0 && kept_.scaleX != 0 && (!needVertical || kept_.scaleY != 0);
}

void BathymetricInterferometryDisplay::setSwathGate(int x) {
    const double distance = std::abs(x - kept_.axisX) / static_cast<double>(kept_.scaleX);
    const double half = services_.state.getParameters().MaxSwath / 2.0;
    // The upper limit has the last word: with MaxSwath 100, a point 30 pixels from the axis at 10
    // pixels per metre gives 3 m, but with MaxSwath 4 the gate is 2 m, below the usual 2.5.
    // std::clamp would not allow such crossed limits.
    const float gate = static_cast<float>(std::min(half, std::max(2.5, distance)));
    (x < kept_.axisX ? services_.binning.swathLimitPort : services_.binning.swathLimitStbd) = gate;
    services_.binning.markChanged();
}

void BathymetricInterferometryDisplay::setAngleGate(int x, int y) {
    const double depth = (y - kept_.axisY) / static_cast<double>(kept_.scaleY);
    const double across = std::abs(x - kept_.axisX) / static_cast<double>(kept_.scaleX);
    // The angle is measured from straight down: equal depth and distance give 45 degrees, the
    // level of the axis gives 90, and a point above it more, up to the limit of 100. On the axis
    // crossing itself atan2 yields 0, which becomes 15.
    const float gate = static_cast<float>(std::clamp(std::atan2(across, depth) * kDegrees, 15.0, 100.0));
    (x < kept_.axisX ? services_.binning.angleLimitPort : services_.binning.angleLimitStbd) = gate;
    services_.binning.markChanged();
}

void BathymetricInterferometryDisplay::canvasMouse(QEvent* event) {
    // Handled before the cast below, because a focus event is not a mouse event; it ends a drag
    // whose button release may never arrive here.
    if (event->type() == QEvent::FocusOut) {
        drag_ = kNone;
        return;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (mouse->button() != Qt::LeftButton || !editable(false)) return;
            const bool port = at.x() < kept_.axisX;
            const int swathX = port ? kept_.swathPort : kept_.swathStbd;
            const int endX = port ? kept_.portAngleX : kept_.stbdAngleX;
            const int endY = port ? kept_.portAngleY : kept_.stbdAngleY;
            // The angle line's row at this column.
            const double lineY = endX != kept_.axisX
                                     ? kept_.axisY + (at.x() - kept_.axisX) * double(endY - kept_.axisY) / (endX - kept_.axisX)
                                     : at.y();
            const int toSwath = std::abs(at.x() - swathX);
            const double toAngle = std::abs(at.y() - lineY);
            // The nearer line is taken, and a tie goes to the angle gate. Where the angle line is
            // upright, lineY equals the pointer's row, the distance is 0 and the angle gate is
            // chosen.
            if (toSwath >= toAngle) {
                drag_ = port ? kPortAngle : kStbdAngle;
                jumpTo_ = QPoint(at.x(), static_cast<int>(lineY));
            } else {
                drag_ = port ? kPortSwath : kStbdSwath;
                jumpTo_ = QPoint(swathX, at.y());
            }
            // The pointer is put onto the line only with the first move, so a plain click moves
            // neither pointer nor gate.
            jumpPending_ = true;
            return;
        }
        case QEvent::MouseMove: {
            // Tested again on each move, since a resize or a new record during the drag can make
            // the kept geometry unusable.
            if (drag_ == kNone || !editable(drag_ == kPortAngle || drag_ == kStbdAngle)) return;
            if (jumpPending_) {
                jumpPending_ = false;
                QCursor::setPos(canvas()->mapToGlobal(jumpTo_));
            }
            // Which side changes depends on the pointer's column relative to the axis, not on the
            // side where the drag began.
            if (drag_ == kPortSwath || drag_ == kStbdSwath) setSwathGate(at.x());
            else setAngleGate(at.x(), at.y());
            return;
        }
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::LeftButton) drag_ = kNone;
            return;
        case QEvent::MouseButtonDblClick:
            // Double clicks set a gate directly at the pointer, without regard to the nearest
            // line: left for the swath gate, right for the angle gate.
            if (mouse->button() == Qt::LeftButton && editable(false)) setSwathGate(at.x());
            else if (mouse->button() == Qt::RightButton && editable(true)) setAngleGate(at.x(), at.y());
            return;
        default:
            return;
    }
}

}  // namespace qv
