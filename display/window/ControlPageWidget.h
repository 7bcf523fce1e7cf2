#pragma once
// The control-bar page as a tab until the page classes of each kind replace it: it shows the
// page's title, what kind of page it is and what it was constructed with, and on its refresh
// how many refreshes and reloads it has had. It is a real page behind the ControlPage
// interface: the window asks it whether it is shown, refreshes and reloads it.

#include <QWidget>

#include "display/document/DisplayMeterPage.h"
#include "display/window/ControlPage.h"
#include "display/window/ControlPageFactory.h"
#include "display/window/PageMeters.h"

class QLabel;

namespace qv {

class CSubBottomData;

class ControlPageWidget final : public QWidget, public ControlPage, public DisplayMeterPage {
public:
    // The transmit, signal and status pages register in the document's page register (when
    // one is given), which must outlive the page, and leave it when destroyed.
    explicit ControlPageWidget(const ControlPageArgs& args, CSubBottomData* document = nullptr);
    ~ControlPageWidget() override;

    void setSignalLevel(int32_t level, int index) override { meters_.setSignalLevel(level, index); }
    void setFrequencyRange(float startKHz, float endKHz, int index) override {
        meters_.setFrequencyRange(startKHz, endKHz, index);
    }
    void setPulseCount(int32_t count, int index) override { meters_.setPulseCount(count, index); }
    void setPulseDuration(float milliseconds, int index) override {
        meters_.setPulseDuration(milliseconds, index);
    }
    const PageMeters& meters() const { return meters_; }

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
    CSubBottomData* document_ = nullptr;
    PageMeters meters_;
    QLabel* status_ = nullptr;
    int refreshes_ = 0;
    int reloads_ = 0;
    int hiddenRefreshes_ = 0;
    int pulseFills_ = 0;
};

// Makes ControlPageWidget pages, registering the meter pages in the context's document.
class ControlPageWidgetFactory final : public ControlPageFactory {
public:
    std::unique_ptr<ControlPage> make(const ControlPageArgs& args, const ControlPageContext& context) override {
        return std::make_unique<ControlPageWidget>(args, context.document);
    }
};

}  // namespace qv
