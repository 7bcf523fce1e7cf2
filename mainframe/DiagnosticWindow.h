#pragma once
// What the two diagnostic windows share: what they watch (DiagnosticSources), the overflow
// alert the health evaluation hands them, "Done" (which also ends the evaluation's latch), and
// their panel: lines of text on a grid of 30-pixel rows, drawn into a QImage back buffer that
// the window blits. Each paint of the panel counts (the sonar window's blinking lamps alternate
// their hatch by it).
//
// User-interface thread only; the neighbours' values are copied out through the sources.

#include <QColor>
#include <QFont>
#include <QImage>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "mainframe/DiagnosticText.h"
#include "ui/ChildWindow.h"

class QPushButton;

namespace qv {

class COkarn2App;
class GeneralSettings;

struct DiagnosticSources {
    std::function<SonarHealthBytes()> healthBlock;
    std::function<int32_t()> replyCount;
    // The first state word of the SonarCommand link (odd while connected), and the stored
    // result of the last ping of the sonar.
    std::function<int32_t()> commandLinkWord;
    std::function<int32_t()> pingResult;
    // The towfish diagnostics link: connected, and its last status block.
    std::function<bool()> diagnosticsConnected;
    std::function<DiagnosticsFields()> diagnostics;
    std::function<std::string()> timeStatus;
    std::function<void()> resetTimeStatistics;
    std::function<bool()> gapFillerEnabled;
    // The tow-link modem (ModemConsoleMonitor).
    std::function<int(ModemLinkFigures*)> modemStatus;
    std::function<int()> modemPollCount;
    std::function<void()> requestModemReset;
};

class DiagnosticWindow : public ui::ChildWindow {
    Q_OBJECT
public:
    static constexpr QRgb kAlertRed = qRgb(224, 16, 16);

    // onDone runs on "Done" (the evaluation's latch ends there).
    DiagnosticWindow(const COkarn2App& app, const GeneralSettings& general, DiagnosticSources sources,
                     std::function<void()> onDone, QSize panelSize, QWidget* parent);

    void setOverflowAlert(bool alert) { overflowAlert_ = alert; }
    void clearOverflowAlert() { overflowAlert_ = false; }
    bool overflowAlert() const { return overflowAlert_; }

    // "Done": the latch and the overflow alert end, the window hides.
    void accept() override;
    // Shown with what it shows now, at the size that holds it: the window is placed on the
    // screen as it shows, and must not grow over its neighbours afterwards.
    void setVisible(bool visible) override;

    const QImage& panel() const { return panel_; }
    int paintCount() const { return paintCount_; }
    QPushButton* doneButton() const { return done_; }

protected:
    // What both windows watch of the sonar link; -1 before the first refresh, so that it
    // always rebuilds.
    struct LinkWatch {
        int32_t replyCount = -1;
        int32_t linkWord = -1;
        int32_t pingResult = -1;
        bool linkUp() const { return (linkWord & 1) != 0; }
        bool operator==(const LinkWatch&) const = default;
    };
    LinkWatch readLink() const;
    SonarHealthFields readHealth() const;

    // One column of the grid: lines first..last on rows firstRow.., at x, left or right aligned.
    struct Column {
        int first;
        int last;
        int x;
        bool right;
        int firstRow;
    };
    static int rowY(int row) { return 3 + 30 * row; }
    // Starts a paint of the panel (counted): the face colour, the window font.
    void beginPanel(class QPainter& painter);
    void drawLine(QPainter& painter, const std::string& text, int x, int y, bool right, bool red) const;
    void drawColumns(QPainter& painter, std::span<const std::string> lines, std::span<const Column> columns,
                     const std::function<bool(int line)>& red) const;
    void paintEvent(QPaintEvent* event) override;
    // After a paint of the panel: the window as large as what was drawn (a panel made for every
    // line a sonar can report leaves most of it empty on most sonars, and is wider than a
    // 1024-pixel screen), its buttons in a row under it at the right, `extra` left of "Done".
    void fitToPanel(QPushButton* extra = nullptr);
    // Counts a part of the panel as drawn (a lamp and its label).
    void noteDrawn(const QRect& box) const { drawn_ |= box; }

    const COkarn2App& app_;
    const GeneralSettings& general_;
    DiagnosticSources sources_;
    QImage panel_;
    QFont font_;
    QColor face_;

private:
    std::function<void()> onDone_;
    QPushButton* done_ = nullptr;
    bool overflowAlert_ = false;
    int paintCount_ = 0;
    // What the last paint of the panel drew; its painting functions stay const.
    mutable QRect drawn_;
};

}  // namespace qv
