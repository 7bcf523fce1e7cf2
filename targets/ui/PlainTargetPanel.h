#pragma once
// A plain drawing of the targets until the full target views take the panel's place: the
// shown target's pings as rows of display values in its palette (newest at the top), the
// recent targets as small pictures in a column at the left, and a click on one of them
// choosing it. It does no slant-range correction, measurement or bottom confirmation.

#include <QImage>
#include <QRect>

#include "targets/ui/TargetViewPanel.h"

namespace qv::glimmark {

class target;

class PlainTargetPanel final : public TargetViewPanel {
    Q_OBJECT
public:
    explicit PlainTargetPanel(QWidget* parent);

    void attach(TargetWorkflow& workflow) override;
    void refreshTargetView() override;
    void buildMainView() override;
    void clearViews() override;
    void paletteArrived(const target& incoming) override;

    QRect mainViewRect() const;
    QRect recentViewRect(int slot) const;
    const QImage& mainImage() const { return mainImage_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture(const target& t, QSize size) const;
    void layoutViews();

    TargetWorkflow* workflow_ = nullptr;
    QImage mainImage_;
};

}  // namespace qv::glimmark
