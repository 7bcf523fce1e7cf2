#pragma once
// What a view takes from the program around it when it is made: the system type it draws for,
// where it reports the size of its pane (the layout of the frames keeps the operator's pane
// sizes) and where the waterfalls send the targets the operator marks.

#include "core/app/SystemType.h"
#include "display/targetexport/TargetExportServices.h"

namespace qv {

class PaneSizeSink {
public:
    virtual ~PaneSizeSink() = default;
    // index: view channel x 2 + side.
    virtual void waterfallPaneResized(int index, int width, int height) = 0;
    virtual void waveformPaneResized(int index, int width, int height) = 0;
};

struct ViewEnvironment {
    SystemType systemType{};
    PaneSizeSink* paneSizes = nullptr;  // null: sizes are not reported
    TargetExportServices targetExport;  // empty: no target leaves the view
};

}  // namespace qv
