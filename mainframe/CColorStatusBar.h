#pragma once
// The main frame's status bar whose panes the status logic colours: each pane has a look
// (CStatusPaneInfo) changed in place, and the whole bar is painted into one back buffer and
// copied to the screen at once, so rewriting every pane five times a second does not flicker.
// The message pane (the first, id 0) takes the width the others leave and has no border; the
// others are sunken. The size grip is drawn while the frame is not maximised.
//
// User-interface thread only.

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "mainframe/StatusPanes.h"

namespace qv {

class CColorStatusBar final : public QWidget {
public:
    explicit CColorStatusBar(QWidget* parent = nullptr);
    ~CColorStatusBar() override;

    // The bar's own font ("Segoe UI", 12 pixels, normal weight); applied before the panes are
    // measured so their widths fit it.
    void applyFont();
    // The panes, in order; each shows its indicator's text until the status logic writes one.
    // False for an empty set.
    bool setIndicators(std::span<const StatusIndicator> indicators);
    // One look per pane, as the frame attaches them after creating the bar: the menu colours,
    // a font of its own, no fill, transparent text.
    void attachPaneLooks();

    int paneCount() const { return static_cast<int>(panes_.size()); }
    int paneId(int index) const;
    // The look of a pane; null outside 0..count-1 of the looks.
    CStatusPaneInfo* getPaneInfo(int index) const;
    void setPaneText(int index, const QString& text, bool update = true);
    QString paneText(int index) const;
    void setPaneStyle(int index, uint32_t style);
    uint32_t paneStyle(int index) const;
    // A pane's item rectangle in the bar.
    QRect paneRect(int index) const;
    // What a pane shows: its text in its font, the message pane's long line fitted to its width.
    struct Shown {
        QString text;
        QFont font;
    };
    Shown shown(int index) const;
    // A status line fitted to a width: as it stands when it fits, else with its runs of blanks
    // closed up (two blanks, then one), then in a font down to 9 pixels, so every reading stays;
    // cut at the end only when even that is too wide.
    static Shown fitLine(const QString& line, const QFont& font, int width);

    // The colours the bar draws with (the system's button colours from the palette).
    Rgb faceColour() const;
    Rgb textColour() const;

    // How many times the bar was painted (the status logic repaints only on change).
    int paints() const { return paints_; }

    QSize sizeHint() const override;

    // What a click on a pane does, given the pane's indicator id (none: nothing).
    void setPaneClicked(std::function<void(int id)> clicked) { paneClicked_ = std::move(clicked); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pane {
        int id;
        QString text;
        uint32_t style;
        int width;  // measured from the indicator text; the message pane stretches
        QRect rect;
    };
    void layoutPanes();
    // The pane at a point of the bar, -1 for none.
    int paneAt(QPoint point) const;
    void drawPane(int index, QPainter& target) const;
    QFont fontOf(const std::optional<PaneFont>& font) const;

    QFont barFont_;
    std::vector<Pane> panes_;
    std::vector<std::unique_ptr<CStatusPaneInfo>> infos_;
    QImage buffer_;
    int paints_ = 0;
    std::function<void(int id)> paneClicked_;
};

}  // namespace qv
