// The waveform and reflection windows placed in the display document's view table: configured
// by the document, reached by the traces of their channel, copied to the screen by its redraw.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/document/CSubBottomData.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayMessage.h"
#include "display/store/DisplaySettings.h"
#include "display/views/CReflectionView.h"
#include "display/views/CSBWaveFormView.h"
#include "display/views/CWaveFormView.h"
#include "tests/display/document/DocumentBasics.h"

namespace qv {
namespace {

// The bottom at sample 50 lies inside the 200 samples, so the record also has a reflection level
// to plot. The header's full count is set to the number of values allocated, and the ramp makes
// each value equal to its index.
std::unique_ptr<DisplayMessage> trace(int subsystem, int side, int kind) {
    auto r = std::make_unique<DisplayMessage>(200);
    r->subsystemCode = subsystem;
    r->side = side;
    r->displayKind = kind;
    r->displayChannel = subsystem == 0 ? 0 : 2;
    r->header.setFullSampleCount(200);
    r->bottomSample = 50;
    r->reflectionLevel = -12.0f;
    for (int i = 0; i < 200; ++i) r->byteTrace[static_cast<size_t>(i)] = uint8_t(i);
    return r;
}

// Each view is given both slot tables, its own and its partner's, so both tables have to exist
// before either view is built.
TEST(WaveformDocument, SubBottomWaveformAndReflectionTakeTheirTraces) {
    DisplayViewTable table;
    ReflectionSlots reflections;
    SubBottomWaveformSlots waveforms;
    CReflectionView reflection(&reflections, &waveforms);
    CSBWaveFormView waveform(&waveforms, &reflections);
    reflection.resize(300, 40);
    waveform.resize(120, 300);
    ASSERT_TRUE(table.place(ViewKind::Reflection, reflection.slot(), &reflection));
    ASSERT_TRUE(table.place(ViewKind::SubBottomWaveform, waveform.slot(), &waveform));
    test::DocumentBasics parts;
    parts.general.changeCount = 1;
    CSubBottomData doc(table, parts.setup(5, 0));

    // An update without a record and a redraw bring the views to a clean state first; the dirty
    // flags checked below can then only come from the trace.
    doc.update(nullptr);
    doc.redrawViews();
    EXPECT_FALSE(waveform.isDirty());
    doc.update(trace(0, 0, 0));
    EXPECT_EQ(waveform.sampleCount(), 200);
    EXPECT_EQ(reflection.history().writeIndex(), 1);
    EXPECT_TRUE(waveform.isDirty());
    EXPECT_TRUE(reflection.isDirty());
    doc.redrawViews();
    EXPECT_FALSE(waveform.isDirty());
    EXPECT_FALSE(reflection.isDirty());
    // The table was handed plain pointers, so the views are taken out before they are destroyed at
    // the end of the test.
    table.release(&waveform);
    table.release(&reflection);
}

TEST(WaveformDocument, SideScanWaveformsFollowTheirChannelAndSide) {
    DisplayViewTable table;
    WaveformSlots claimed;
    std::vector<std::unique_ptr<CWaveFormView>> views;
    for (int i = 0; i < 4; ++i) {  // arrangement 0: channel 1 port, starboard, channel 0 ..
        views.push_back(std::make_unique<CWaveFormView>(&claimed, 0));
        views.back()->resize(200, 60);
        ASSERT_TRUE(table.place(ViewKind::SideScanWaveform, views.back()->slot(), views.back().get()));
    }
    test::DocumentBasics parts;
    parts.general.changeCount = 1;
    CSubBottomData doc(table, parts.setup(0, 0));
    // Slots are claimed in order, so the fourth view gets the last place of the arrangement:
    // channel 0, starboard.
    EXPECT_EQ(views[3]->channel(), 0);
    EXPECT_EQ(views[3]->side(), 1);
    EXPECT_EQ(views[3]->kind(), 2);

    doc.update(nullptr);
    doc.redrawViews();
    doc.update(trace(20, 1, 3));  // first frequency, starboard: view channel 0 starboard
    EXPECT_EQ(views[3]->sampleCount(), 200);
    EXPECT_TRUE(views[3]->isDirty());
    // The same record must not reach the three other views, neither port of its own channel nor
    // either side of channel 1.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(views[static_cast<size_t>(i)]->isDirty()) << i;
    for (const auto& v : views) table.release(v.get());
}

}  // namespace
}  // namespace qv
