/*
 * Shows the state of the tow-link modem and the sonar link as painted text, with a button that
 * asks for a modem reset. refresh() gathers the watched values and stops if they equal the last
 * set; otherwise buildText() makes the lines and sets the button, and paintPanel() draws them.
 */
#include "mainframe/DiagnosticInfoHalvern.h"

#include <QPainter>
#include <QPushButton>

#include "core/settings/GeneralSettings.h"

namespace qv {

DiagnosticInfoHalvern::DiagnosticInfoHalvern(const COkarn2App& app, const GeneralSettings& general,
                                             DiagnosticSources sources, std::function<void()> onDone, QWidget* parent)
    : DiagnosticWindow(app, general, std::move(sources), std::move(onDone), QSize(1030, 280), parent) {
    setObjectName(QStringLiteral("diagnosticInfoHalvern"));
    reset_ = new QPushButton(QStringLiteral("Reset Halvern"), this);
    reset_->setObjectName(QStringLiteral("resetHalvern"));
    reset_->setProperty("controlId", kResetControlId);
    // An auto-default button in a dialog answers to Enter; with this off, that key does not ask
    // for a reset.
    reset_->setAutoDefault(false);
    reset_->resize(130, 28);
    connect(reset_, &QPushButton::clicked, this, &DiagnosticInfoHalvern::onResetHalvern);
}

void DiagnosticInfoHalvern::refresh() {
    const SonarHealthFields h = readHealth();
    Watched now;
    now.link = readLink();
    // Stands in for the modem's status, which is fetched only in buildText(). Without a source it
    // is 0, while a fresh Watched holds -1, so the first refresh still builds the text.
    now.pollCount = sources_.modemPollCount ? sources_.modemPollCount() : 0;
    now.w0 = h.overflowCount;
    now.w4 = h.word4;
    now.w32 = h.activityCount;
    now.w44 = h.word44;
    now.w48 = h.temperature;
    now.w52 = h.supplyVoltage;
    now.b36 = h.flagsA;
    if (now == shown_) return;
    shown_ = now;
    health_ = h;
    buildText();
}

void DiagnosticInfoHalvern::buildText() {
    HalvernDiagnosticInput in;
    in.linkUp = shown_.link.linkUp();
    in.pingResult = shown_.link.pingResult;
    in.health = health_;
    in.port = general_.HalvernPort.load();
    // Only ports 1 to 10 are asked about; with 0 or 11 the status and figures keep their defaults.
    if (in.port >= 1 && in.port <= 10 && sources_.modemStatus) in.modemStatus = sources_.modemStatus(&in.figures);
    text_ = buildHalvernDiagnosticText(in);
    using Reset = HalvernDiagnosticText::ResetButton;
    reset_->setVisible(text_.reset != Reset::Hidden);
    // Only Enabled and Disabled change the enabled state, so a hidden button keeps the one it had.
    if (text_.reset == Reset::Enabled) reset_->setEnabled(true);
    if (text_.reset == Reset::Disabled) reset_->setEnabled(false);
    paintPanel();
    update();
}

void DiagnosticInfoHalvern::paintPanel() {
    static constexpr Column kColumns[] = {
        {0, 8, 4, false, 0},     {14, 18, 200, true, 4}, {20, 28, 460, false, 0},
        {30, 38, 675, true, 0},  {40, 48, 700, false, 0}, {50, 58, 920, true, 0},
    };
    QPainter painter(&panel_);
    beginPanel(painter);
    drawColumns(painter, text_.lines, kColumns, [this](int line) {
        return (line == 0 && text_.line0Red) || (line == 1 && text_.line1Red) || (line == 50 && overflowAlert());
    });
    painter.end();
    fitToPanel(reset_);
}

void DiagnosticInfoHalvern::onResetHalvern() {
    // Only the request: the window changes with the monitor's next report.
    if (sources_.requestModemReset) sources_.requestModemReset();
}

}  // namespace qv
