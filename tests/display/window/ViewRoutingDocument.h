#pragma once
// A routing of display records to side-scan waterfalls of the kind the display document does
// (display channel and side to view, the new-trace and settings hints, one copy of each
// changed view), for the window tests and the tick benchmark: display channel 2 goes to view
// channel 0, channel 3 to view channel 1.

#include <QHBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "display/views/CWaterFallView.h"
#include "display/views/WaterfallDocumentState.h"
#include "display/views/WaterfallSlots.h"
#include "display/window/DisplayDocumentLink.h"

namespace qv::test {

class ViewRoutingDocument final : public DisplayDocumentLink {
public:
    // viewChannels side-scan channels (1 or 2), each a port and a starboard view.
    ViewRoutingDocument(int viewChannels, int systemType) {
        auto* layout = new QHBoxLayout(&frame_);
        for (int viewChannel = 0; viewChannel < viewChannels; ++viewChannel) {
            for (int side = 0; side < 2; ++side) {
                auto* view = new CWaterFallView(&slots_, 0, &frame_);
                view->setSystemType(systemType);
                view->configure(viewChannel, side, 2 + viewChannel);
                layout->addWidget(view);
                views_.push_back(view);
            }
        }
    }
    void showRecord(std::unique_ptr<DisplayMessage> record) override {
        const size_t index = static_cast<size_t>((record->displayChannel == 3 ? 2 : 0) + (record->side & 1));
        if (index >= views_.size()) return;
        state_.currentMessage = record.get();
        views_[index]->onUpdate(kHintNewTrace, &state_);
        state_.currentMessage = nullptr;
    }
    void applySettings() override {
        for (CWaterFallView* v : views_) v->onUpdate(kHintSettings, &state_);
    }
    void redrawViews() override {
        for (CWaterFallView* v : views_) v->blit(false);
    }
    SerialOutputValues latestSerialValues() const override { return {}; }
    void loadSettings() override {}

    QWidget& frame() { return frame_; }
    const std::vector<CWaterFallView*>& views() const { return views_; }

private:
    WaterfallSlots slots_;
    WaterfallDocumentState state_;
    QWidget frame_;  // after the slots: the views leave them when the frame deletes them
    std::vector<CWaterFallView*> views_;
};

}  // namespace qv::test
