#pragma once
// The displays window of a dual-frequency side-scan type with its four waterfalls (low and
// high frequency, port and starboard) reached through the display document, offscreen, for the
// runs that feed it from the display queue; and a tick of its own timer on the fake clock.

#include <QApplication>
#include <QWidget>
#include <vector>

#include "common/settings/ProfileFiles.h"
#include "display/document/CSubBottomData.h"
#include "display/views/CWaterFallView.h"
#include "display/window/DisplayWindow.h"
#include "display/window/SubBottomDataLink.h"
#include "platform/Clock.h"
#include "tests/support/Wait.h"

namespace qv::test {

struct WaterfallWindow {
    // profile: where the document's settings sections are read.
    WaterfallWindow(int systemType, DisplaySettings& store, DisplayDataQueues& queues, GeneralSettings& general,
                    const settings::Profile& profile)
        : panes(new QWidget),
          views(makeViews(systemType)),
          document(table, DocumentSetup{store, general, profile, SystemType{systemType}, 0, {}}),
          link(document) {
        window.resize(1200, 600);
        window.setPaneFrame(panes);
        window.core().setDisplayQueue(queues.displayQueue());
        window.core().setDocument(&link);
        created = window.createPages(SystemType{systemType}, false, &document);
        window.show();
    }

    // Advances the fake clock by one period and runs the event loop until the window ticked.
    bool tick(platform::FakeClock& clock) {
        const int before = window.core().tickCount();
        clock.advance(DisplayWindowCore::kTickMs);
        return waitUntil([&] {
            QApplication::processEvents();
            return window.core().tickCount() != before;
        });
    }

    static int linesIn(CWaterFallView& view) {
        int n = 0;
        for (int i = 0; i < WaterfallEngine::kRingSize; ++i)
            n += view.engine().ringLine(i) != nullptr;
        return n;
    }

    DisplayViewTable table;
    QWidget* panes;  // the window's once it is its pane frame
    std::vector<CWaterFallView*> views;
    // The document outlives the window, whose pages leave its page register.
    CSubBottomData document;
    SubBottomDataLink link;
    DisplayWindow window;
    bool created = false;

private:
    std::vector<CWaterFallView*> makeViews(int systemType) {
        std::vector<CWaterFallView*> out;
        for (int i = 0; i < 4; ++i) {
            out.push_back(new CWaterFallView(&table.sideScanWaterfalls(), 0, panes));
            out.back()->setSystemType(SystemType{systemType});
            out.back()->setGeometry(i * 300, 0, 300, 400);
        }
        return out;
    }
};

}  // namespace qv::test
