/*
 * Shows the sonar's health as columns of text and a row of lamps. refresh() samples the sources
 * into a Watched snapshot and rebuilds when it differs from the last one, when a lamp blinks or
 * when the detail view was switched. buildText() works from the stored snapshot, and paintPanel()
 * draws its result.
 */
#include "mainframe/DiagnosticInfoSonar.h"

#include <QPainter>

#include "core/app/COkarn2App.h"
#include "core/app/FrameTraits.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

DiagnosticInfoSonar::DiagnosticInfoSonar(const COkarn2App& app, const GeneralSettings& general, DiagnosticSources sources,
                                         std::function<void()> onDone, QWidget* parent)
    : DiagnosticWindow(app, general, std::move(sources), std::move(onDone), QSize(1030, 330), parent) {
    setObjectName(QStringLiteral("diagnosticInfoSonar"));
}

// Collects what decides a rebuild; a value left out of Watched does not cause one by changing.
// Sources that are not set read as false or as defaults.
DiagnosticInfoSonar::Watched DiagnosticInfoSonar::current(const SonarHealthFields& h) const {
    Watched w;
    w.link = readLink();
    w.w0 = h.overflowCount;
    w.w4 = h.word4;
    w.w32 = h.activityCount;
    w.w48 = h.temperature;
    w.w52 = h.supplyVoltage;
    w.w76 = h.faultFlags;
    w.b36 = h.flagsA;
    w.b40 = h.temperatureState;
    w.b41 = h.timeStatus;
    w.ports = h.portStates;
    w.diagnosticsConnected = sources_.diagnosticsConnected && sources_.diagnosticsConnected();
    // A link that is down reads as zeros.
    if (w.diagnosticsConnected && sources_.diagnostics) w.diagnostics = sources_.diagnostics();
    w.gapFiller = sources_.gapFillerEnabled && sources_.gapFillerEnabled();
    return w;
}

void DiagnosticInfoSonar::refresh() {
    const SonarHealthFields health = readHealth();
    const Watched now = current(health);
    bool blinking = false;
    // Each lamp has two bits, lamp 0 the lowest, and the value 2 means blinking: a lampWord of 0x8
    // gives lamp 0 the value 0 and lamp 1 the value 2.
    for (int k = 0; k < kLampCount; ++k)
        if (((now.diagnostics.lampWord >> (2 * k)) & 3) == 2) blinking = true;
    // A blinking lamp changes its pattern from paint to paint, so it needs repainting even when no
    // value has changed.
    if (now == shown_ && !blinking && !rebuildPending_) return;
    shown_ = now;
    health_ = health;
    buildText();
}

void DiagnosticInfoSonar::buildText() {
    // Cleared here, so one switch of the view forces one rebuild.
    rebuildPending_ = false;
    SonarDiagnosticInput in;
    in.traits = frameTraits(app_.systemType.load()).health;
    in.linkUp = shown_.link.linkUp();
    in.pingResult = shown_.link.pingResult;
    in.health = health_;
    in.remoteDiagnostic = general_.RemoteDiagnostic.load() != 0;
    in.diagnosticsConnected = shown_.diagnosticsConnected;
    in.diagnostics = shown_.diagnostics;
    in.gapFillerEnabled = shown_.gapFiller;
    in.detailView = detailView_;
    // Asked for only in the detail view, whose statistics toggleDetailView() restarts on entry.
    if (detailView_ && sources_.timeStatus) in.timeStatus = sources_.timeStatus();
    text_ = buildSonarDiagnosticText(in);
    paintPanel();
    update();
}

void DiagnosticInfoSonar::paintPanel() {
    static constexpr Column kColumns[] = {
        {0, 8, 4, false, 0},      {14, 18, 200, true, 4},  {20, 28, 460, false, 0}, {30, 38, 675, true, 0},
        {40, 48, 700, false, 0},  {50, 58, 920, true, 0},  {61, 61, 460, false, 9}, {63, 63, 675, true, 9},
        {62, 62, 700, false, 9},  {64, 64, 920, true, 9},
    };
    QPainter painter(&panel_);
    beginPanel(painter);
    drawColumns(painter, text_.lines, kColumns, [this](int line) {
        return (line == 0 && text_.headlineAlert) || (line == 50 && overflowAlert());
    });
    drawLine(painter, text_.lines[60], 4, 300, false, false);

    // The lamps: a lamp not shown takes no place.
    painter.setPen(QPen(Qt::black));
    // Moves on only after a lamp is drawn: if lamp 0 is not shown, lamp 1 takes this first place.
    int left = kFirstLampLeft;
    for (int k = 0; k < kLampCount; ++k) {
        const LampState state = text_.lamps[static_cast<size_t>(k)];
        // Reset before the skip, so a lamp no longer shown does not keep the box of an earlier
        // paint.
        lampBoxes_[static_cast<size_t>(k)].reset();
        if (state == LampState::NotShown) continue;
        const QColor colour(kLampColours[static_cast<size_t>(k)]);
        QBrush brush(face_);
        // On fills with the lamp's colour, Blinking alternates two hatch patterns by the parity of
        // paintCount(), and other shown states keep the panel's face colour.
        if (state == LampState::On) brush = QBrush(colour);
        else if (state == LampState::Blinking)
            brush = QBrush(colour, paintCount() % 2 == 1 ? Qt::DiagCrossPattern : Qt::CrossPattern);
        const QRect box(left, kLampTop, kLampSize, kLampSize);
        painter.setBrush(brush);
        painter.setPen(QPen(Qt::black));
        painter.drawEllipse(box);
        lampBoxes_[static_cast<size_t>(k)] = box;
        noteDrawn(box);
        drawLine(painter, kLampLabels[static_cast<size_t>(k)], left - 9, 253, false, false);
        left += kLampStep;
    }
    painter.end();
    fitToPanel();
}

void DiagnosticInfoSonar::toggleDetailView() {
    if (detailView_) {
        detailView_ = false;
    } else {
        // Restarted on entry only, so the figures cover the time since the detail view was opened;
        // leaving the view does not touch them.
        if (sources_.resetTimeStatistics) sources_.resetTimeStatistics();
        detailView_ = true;
    }
    // The line shows (or goes) at the next refresh, whether or not anything else changed.
    rebuildPending_ = true;
}

void DiagnosticInfoSonar::mouseDoubleClickEvent(QMouseEvent*) {
    toggleDetailView();
}

}  // namespace qv
