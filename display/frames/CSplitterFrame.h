#pragma once
// The classic pane frame ("Split Holder" of the displays window): one of six fixed
// arrangements of side-scan waveform and waterfall views, sub-bottom waterfall and waveform
// views and reflection views, chosen by the system type, laid out again whenever its size,
// the pinging frequencies or the single-pulse display change. On a size change it first turns
// the pane sizes the views recorded into the pane layout's proportions (unless the program is
// starting up), then lays the panes out from those proportions; while it lays them out the
// pane layout's resizing flag is raised so that the views do not record the sizes it causes.

#include <functional>

#include "display/frames/PaneFrame.h"

namespace qv {

class COkarn2App;

class CSplitterFrame : public PaneFrame {
    Q_OBJECT

public:
    // What the layouts read beyond the application object and the pane layout.
    struct Sources {
        // The configuration's special display (0 when unset).
        std::function<int()> specialDisplay;
        // Two sub-bottom rows: whether the upper row is shown (see bothSubBottomRowsShown,
        // from the sub-bottom subsystem of sonar slot 0). Unset: shown.
        std::function<bool()> bothSubBottomRows;
    };

    CSplitterFrame(PaneViewFactory& factory, COkarn2App& app, PaneLayoutState& panes, QWidget* parent = nullptr);

    void setSources(Sources sources) { sources_ = std::move(sources); }
    // Builds the arrangement of the application's system type. False when the type has none
    // or a view cannot be made; what was made is then destroyed.
    bool build();
    bool built() const { return built_; }
    PaneArrangement arrangement() const { return arrangement_; }

    void onSize(SizeType type, int width, int height) override;
    // Lays the panes out again with the stored size; captures nothing.
    void relayout();

private:
    bool buildArrangement();
    void layout(int width, int height);

    COkarn2App& app_;
    Sources sources_;
    PaneArrangement arrangement_ = PaneArrangement::None;
    bool built_ = false;
};

}  // namespace qv
