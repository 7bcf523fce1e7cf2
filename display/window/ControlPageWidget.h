#pragma once
// The control-bar page as a tab until the page classes of each kind replace it: it shows the
// page's title, what kind of page it is and what it was constructed with, and on its refresh
// how many refreshes and reloads it has had. It is a real page behind the ControlPage
// interface: the window asks it whether it is shown, refreshes and reloads it.

#include <QWidget>

#include "display/window/ControlPage.h"

class QLabel;

namespace qv {

class ControlPageWidget final : public QWidget, public ControlPage {
public:
    explicit ControlPageWidget(const ControlPageArgs& args);

    bool isShown() const override;
    void refresh() override;
    void loadSettings() override;
    void refreshWhileHidden() override { ++hiddenRefreshes_; }
    void fillPulseList() override { ++pulseFills_; }

    int refreshes() const { return refreshes_; }
    int reloads() const { return reloads_; }
    int hiddenRefreshes() const { return hiddenRefreshes_; }
    QString statusText() const;

private:
    QLabel* status_ = nullptr;
    int refreshes_ = 0;
    int reloads_ = 0;
    int hiddenRefreshes_ = 0;
    int pulseFills_ = 0;
};

}  // namespace qv
