#pragma once
// The display document as the display tick reaches it.

#include "display/window/DisplayDocumentLink.h"

namespace qv {

class CSubBottomData;

class SubBottomDataLink final : public DisplayDocumentLink {
public:
    explicit SubBottomDataLink(CSubBottomData& document) : document_(document) {}

    void showRecord(std::unique_ptr<DisplayMessage> record) override;
    void applySettings() override;
    void redrawViews() override;
    SerialOutputValues latestSerialValues() const override;
    void loadSettings() override;

private:
    CSubBottomData& document_;
};

}  // namespace qv
