#pragma once
// The main frame's toolbars as the quick controls and the toolbar value display see them,
// without a window: the box texts and enable states written, the toolbar swaps, and the
// window-side steps of a printer, recorded. Header-only.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mainframe/ToolbarValueDisplay.h"
#include "mainframe/ToolbarView.h"

namespace qv::test {

class RecordingToolbar final : public ToolbarView {
public:
    using Box = std::pair<BoxMember, int>;
    void showText(BoxMember member, int index, const std::string& text) override {
        texts[{member, index}] = text;
        ++writes;
    }
    void enableBox(BoxMember member, int index, bool on) override { enabled[{member, index}] = on; }
    void showTransmitToolbars() override { swaps.push_back("transmit"); }
    void showIdleToolbars() override { swaps.push_back("idle"); }

    // The text a box shows; "" for a box never written.
    std::string text(BoxMember member, int index) const {
        const auto it = texts.find({member, index});
        return it == texts.end() ? std::string() : it->second;
    }

    std::map<Box, std::string> texts;
    std::map<Box, bool> enabled;
    std::vector<std::string> swaps;
    int writes = 0;
};

class RecordingWindow final : public ToolbarValueDisplay::Window {
public:
    void arrangeToolbars(PrinterArrangement a) override { arrangements.push_back(a); }
    void refreshSonarModelWindows(const ToolbarPrinterRow& printer) override { modelWindows.push_back(printer.windows); }
    void updateArraySelectionItem(ArraySelectionItem where) override { arrayItems.push_back(where); }
    void trimBathymetryMenus() override { ++trims; }

    std::vector<PrinterArrangement> arrangements;
    std::vector<SonarModelWindowSet> modelWindows;
    std::vector<ArraySelectionItem> arrayItems;
    int trims = 0;
};

}  // namespace qv::test
