#pragma once
// A shown target and a main view as a build leaves them, for the tests of the mouse
// handling: 41 pings numbered 80..120 (centre 100) of 2000 samples at 0.15 m (200 us at
// 1500 m/s), bottom at sample 100 (15 m), start sample 20, 5 knots 100 ms apart; the main
// view at (100, 50)-(300, 250) whose line i (row, or column for sub-bottom) shows slot i for
// i below 30 and nothing beyond; the bottom view under it.

#include <memory>

#include "targets/image/MainViewImage.h"
#include "targets/views/BottomViewImage.h"
#include "targets/views/TargetEdits.h"
#include "tests/targets/support/SyntheticTarget.h"

namespace qv::glimmark::test {

struct ViewFixture {
    explicit ViewFixture(bool port = false, int32_t systemType = 0, double pixelSize = 0.5,
                         double startRange = 10)
        : pixelSize(pixelSize) {
        PingSpec like;
        like.samples = 2000;
        like.intervalNs = 200000;
        like.bottom = 100;
        like.port = port;
        like.startSample = 20;
        TargetSpec s;
        s.systemType = systemType;
        s.centrePing = 100;
        s.centreSample = 300;
        t = makeTarget(s, pingRun(41, 80, 50, 100, like));
        image.resize(main.width(), main.height());
        for (int i = 0; i < 30; ++i) image.lineToPing[static_cast<size_t>(i)] = {i, i};
        image.viewStartRange = startRange;
        bottom.raster.reset(main.width(), 40);
        bottom.bottomViewFirstPing = 2;
    }
    MainViewPlace place() const { return {main, pixelSize, &image}; }

    std::unique_ptr<target> t;
    double pixelSize;
    ViewRect main{100, 50, 300, 250};
    ViewRect bottomRect{100, 275, 300, 315};
    MainViewImage image;
    BottomViewImage bottom;
};

}  // namespace qv::glimmark::test
