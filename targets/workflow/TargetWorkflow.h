#pragma once
// The target workflow of the main window, without the window: the shown target and the
// recent targets, saving a candidate as a numbered target (and a saved target again),
// deleting, opening, closing, choosing a recent target and zooming. The window calls it and
// shows what it holds; the dispatch hands it arriving targets.
//
// A save writes the target file whole first; only then do the exports run, the candidate
// file go and the number get used up. A save that fails keeps the candidate file and the
// shown target, uses no number and tells the operator. Existing target files are never
// overwritten: a taken name moves on to the next free number.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "targets/link/TargetDispatch.h"
#include "targets/model/Target.h"
#include "targets/settings/MainSettings.h"
#include "targets/workflow/SaveExports.h"
#include "targets/workflow/TargetViewHost.h"

namespace qv::glimmark {

class TargetWorkflow final : public TargetDispatchHost {
public:
    static constexpr int kRecentSlots = 6;
    static constexpr int kMaxNameSkips = 100'000;

    enum class SaveResult { NothingShown, FlagFilePresent, Saved, Failed };

    TargetWorkflow(MainSettings& settings, std::string iniPath, SaveExports& exports, TargetViewHost& views);
    ~TargetWorkflow() override;

    // TargetDispatchHost.
    void targetStarted(const target& incoming) override;
    void targetArrived(std::unique_ptr<target> arrived, bool candidateStored) override;
    void targetOpened(std::unique_ptr<target> opened) override;

    SaveResult onSave();
    void onDelete();
    void onClose();
    // Loads the file and shows it; the previously shown target goes to the recent list first.
    // False (nothing shown) when the file does not load.
    bool openTargetFile(const std::string& path);
    void addRecentTarget(std::unique_ptr<target> t);
    // The recent target of slot i becomes the shown one and the shown one goes to the recent
    // list; false when the slot is empty or beyond recentCount.
    bool chooseRecent(int slot);
    void onZoomIn();
    void onZoomOut();
    // The operator's remarks (cut to 127 characters) and tag; they go into the shown target.
    void setRemarks(const std::string& text);
    void setTagSelection(int index);

    const target* shownTarget() const { return shown_.get(); }
    target* shownTarget() { return shown_.get(); }
    const target* recentTarget(int slot) const;
    int recentCount() const { return recentCount_; }
    void setRecentCount(int count);  // 0..6, from the views' layout
    double viewPixelSize() const { return viewPixelSize_; }
    const std::string& remarksText() const { return remarks_; }
    int tagSelection() const { return tagSelection_; }

    MainSettings& settings() { return settings_; }

    struct Counters {
        uint64_t targetsArrived = 0;
        uint64_t candidatesStored = 0;
        uint64_t targetsSaved = 0;
        uint64_t saveFailures = 0;
        uint64_t targetsOpened = 0;  // from a file, by the operator or a coverage client
    };
    const Counters& counters() const { return counters_; }

private:
    void show(std::unique_ptr<target> t);
    void afterChange();  // clear the views after a save, delete or close
    void reportSaveFailure(const std::string& reason);

    MainSettings& settings_;
    const std::string iniPath_;
    SaveExports& exports_;
    TargetViewHost& views_;
    std::unique_ptr<target> shown_;
    std::array<std::unique_ptr<target>, kRecentSlots> recent_;
    int recentCount_ = kRecentSlots;
    double viewPixelSize_ = 0.1;
    std::string remarks_;
    int tagSelection_ = 0;
    Counters counters_;
};

}  // namespace qv::glimmark
