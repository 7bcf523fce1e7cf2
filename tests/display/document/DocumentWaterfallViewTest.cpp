// The side-scan waterfall windows plugged into the display document through its view table:
// configured by the document, reached by the traces of their channel and side only, and
// copied to the screen by the document's redraw.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/document/CSubBottomData.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "display/views/CWaterFallView.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/views/WaterfallRecords.h"

namespace qv {
namespace {

TEST(DocumentWaterfallView, RealViewsTakeTheirTracesThroughTheDocument) {
    DisplayViewTable table;
    std::vector<std::unique_ptr<CWaterFallView>> views;
    for (int i = 0; i < 4; ++i) {  // arrangement 0 claims channel 1, then channel 0
        views.push_back(std::make_unique<CWaterFallView>(&table.sideScanWaterfalls(), 0));
        views.back()->setSystemType(SystemType{0});
        views.back()->resize(300, 200);
        views.back()->show();
    }
    test::DocumentBasics parts;
    parts.general.changeCount = 1;
    CSubBottomData doc(table, parts.setup(0, 0));

    const struct {
        int slot, channel, side, kind;
    } expected[] = {{2, 1, 0, 3}, {3, 1, 1, 3}, {0, 0, 0, 2}, {1, 0, 1, 2}};
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->slot(), expected[i].slot);
        EXPECT_EQ(views[i]->engine().state().channel, expected[i].channel);
        EXPECT_EQ(views[i]->engine().state().side, expected[i].side);
        EXPECT_EQ(views[i]->engine().state().kind, expected[i].kind);
    }

    doc.update(nullptr);  // the settings reach every view first
    doc.redrawViews();
    for (const auto& view : views) EXPECT_FALSE(view->isDirty());
    test::RecordSpec starboard;
    starboard.side = 1;  // subsystem 20, starboard: channel 0 starboard only
    doc.update(test::makeRecord(starboard));
    EXPECT_TRUE(views[3]->isDirty());
    EXPECT_FALSE(views[0]->isDirty());
    EXPECT_FALSE(views[1]->isDirty());
    EXPECT_FALSE(views[2]->isDirty());

    doc.redrawViews();
    EXPECT_FALSE(views[3]->isDirty());

    views.pop_back();  // a destroyed view leaves its slot
    EXPECT_EQ(table.at(ViewKind::SideScanWaterfall, 1), nullptr);
    doc.update(test::makeRecord(starboard));  // reaches no view, and nothing breaks
    views.clear();  // views go before their document, as the displays window's do
}

}  // namespace
}  // namespace qv
