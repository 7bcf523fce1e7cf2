#pragma once
// The bathymetry displays with what they read: the display settings and data queues, the binning
// settings, a loaded bathymetry state and the engine status records, opened through their rows
// of the main frame's child-window table; point lists built as the processor's feeds build them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <vector>

#include "bathymetry/state/BathyProcessingState.h"
#include "bathymetry/ui/BathyDisplayBase.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/BathyDisplayRows.h"
#include "tests/support/TempDir.h"

namespace qv::test {

struct ListPoint {
    float x, y;
    uint8_t flags = 0;
};

// A list of the given geometry and points (count word = points.size() unless given).
inline PointListPtr pointList(const BathyPlotGeometry& g, const std::vector<ListPoint>& points, int count = -1) {
    PointListPtr list = PointList::create(static_cast<uint32_t>(points.size()));
    auto w = list->words();
    w[kListLeft] = static_cast<uint32_t>(g.plot.left);
    w[kListTop] = static_cast<uint32_t>(g.plot.top);
    w[kListRight] = static_cast<uint32_t>(g.plot.right);
    w[kListBottom] = static_cast<uint32_t>(g.plot.bottom);
    w[kListCount] = static_cast<uint32_t>(count >= 0 ? count : static_cast<int>(points.size()));
    list->setFloatWord(kListScaleX, g.scaleX);
    list->setFloatWord(kListScaleY, g.scaleY);
    w[kListAxisX] = static_cast<uint32_t>(g.axisX);
    w[kListAxisY] = static_cast<uint32_t>(g.axisY);
    w[kListMaxSwathPort] = static_cast<uint32_t>(g.maxSwathPort);
    w[kListMaxSwathStbd] = static_cast<uint32_t>(g.maxSwathStbd);
    w[kListSwathPort] = static_cast<uint32_t>(g.swathPort);
    w[kListSwathStbd] = static_cast<uint32_t>(g.swathStbd);
    w[kListPortAngleX] = static_cast<uint32_t>(g.portAngleX);
    w[kListPortAngleY] = static_cast<uint32_t>(g.portAngleY);
    w[kListStbdAngleX] = static_cast<uint32_t>(g.stbdAngleX);
    w[kListStbdAngleY] = static_cast<uint32_t>(g.stbdAngleY);
    list->setFloatWord(kListBlankingRadius, g.blankingRadius);
    w[kListClearFlag] = g.clear ? 1 : 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t base = PointList::kHeaderWords + static_cast<uint32_t>(i) * PointList::kWordsPerPoint;
        list->setFloatWord(base, points[i].x);
        list->setFloatWord(base + 1, points[i].y);
        w[base + 2] = points[i].flags;
    }
    return list;
}

class DisplayFixture : public TempDirTest {
protected:
    DisplayFixture() {
        app.systemType = SystemType{41};
        app.applySystemTypeRow(systemTypeRow(SystemType{41}), "");
        app.setProfileName(tmp.write("Profile.ini", "[Bathymetric]\nMinAltitude=-5\nMaxAltitude=50\nMaxSwath=150\n"));
        binning.loadSettings();
        state.loadSettings();
    }
    // Opens a display through its row of the frame's table at a client size and returns it.
    template <class Display>
    Display* openAt(ChildRow row, int width, int height) {
        auto* d = rows.open<Display>(row);
        if (!d) {
            ADD_FAILURE() << "no display of that class in the row";
            return nullptr;
        }
        const QSize frame = d->size() - d->clientSize();
        d->resize(frame + QSize(width, height));
        QApplication::processEvents();
        EXPECT_EQ(d->clientSize(), QSize(width, height));
        return d;
    }
    BathyPlotGeometry geometryOf(const BathyDisplayBase& d) const {
        BathyPlotGeometry g;
        g.plot = {0, 0, d.clientSize().width(), d.clientSize().height()};
        return g;
    }
    static QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

    COkarn2App app;
    GeneralSettings general{app};
    DisplaySettings store{app, general};
    DisplayDataQueues queues;
    BathyBinningSettings binning{app};
    BathyProcessingState state{app, binning};
    EngineStatusRecords records;
    BathyDisplayRows rows{BathyDisplayServices{store, queues, binning, state, &records}};
};

}  // namespace qv::test
