/*
 * Moves ownership of targets between one shown slot and a small sorted recent list, and turns the
 * shown one into a numbered file on disk. Arrivals, opened files and recent choices replace the
 * shown target; the old one is passed to the recent list or destroyed. Remarks, tag and pixel size
 * are kept beside the target as working copies, and a save writes the first two back into it.
 * Save, delete and close all end in afterChange, which drops the shown target and redraws the
 * views.
 */
#include "targets/workflow/TargetWorkflow.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "targets/model/TargetNaming.h"

namespace qv::glimmark {

namespace {

// The number step places on from number, when it is still a number of the type.
// The view's metres per pixel from a target's: a file may hold any number, and one that is
// not above 0 or not finite gives the usual 0.1 m.
double usablePixelSize(double stored) { return stored > 0 && std::isfinite(stored) ? stored : 0.1; }

constexpr const char* kSavedTooOften = "The target has been saved too often under its number.";

// Adds in 64 bits so that the range test comes before any overflow: 2147483647 with step 1 gives
// nullopt, not a negative number.
std::optional<int32_t> steppedNumber(int32_t number, int32_t step) {
    const int64_t next = int64_t{number} + step;
    if (next < std::numeric_limits<int32_t>::min() || next > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(next);
}

}  // namespace

// Keeps references to the settings, the exports and the views, so all three must outlive this
// object.
TargetWorkflow::TargetWorkflow(MainSettings& settings, std::string iniPath, SaveExports& exports,
                               TargetViewHost& views)
    : settings_(settings), iniPath_(std::move(iniPath)), exports_(exports), views_(views) {}

TargetWorkflow::~TargetWorkflow() = default;

void TargetWorkflow::targetStarted(const target& incoming) { views_.paletteArrived(incoming); }

void TargetWorkflow::targetArrived(std::unique_ptr<target> arrived, bool candidateStored) {
    ++counters_.targetsArrived;
    if (candidateStored) ++counters_.candidatesStored;
    // Only a target that has a main ping is worth a recent slot; one without it is destroyed when
    // the next arrives.
    if (shown_ && shown_->mainPing()) {
        addRecentTarget(std::move(shown_));
    } else {
        shown_.reset();
    }
    // The usable size is also written into the record, so a later save stores it; show() corrects
    // only the view's copy.
    viewPixelSize_ = usablePixelSize(arrived->record.pixelSize);
    arrived->record.pixelSize = viewPixelSize_;
    shown_ = std::move(arrived);
    // A save writes remarks_ into the record, so text typed for the previous target must not
    // linger here.
    remarks_.clear();
    views_.refreshTargetView();
    views_.bringToFront();
}

void TargetWorkflow::targetOpened(std::unique_ptr<target> opened) {
    ++counters_.targetsOpened;
    if (shown_) addRecentTarget(std::move(shown_));
    show(std::move(opened));
}

void TargetWorkflow::show(std::unique_ptr<target> t) {
    shown_ = std::move(t);
    viewPixelSize_ = usablePixelSize(shown_->record.pixelSize);
    remarks_ = shown_->record.remarksText();
    tagSelection_ = shown_->tag.tagIndex;
    views_.refreshTargetView();
}

bool TargetWorkflow::openTargetFile(const std::string& path) {
    // The shown target moves out before the load is tried, so a failed load leaves nothing shown
    // and the views must still be redrawn.
    if (shown_) addRecentTarget(std::move(shown_));
    auto t = std::make_unique<target>();
    t->setPath(path);
    if (t->load() != 0) {
        views_.refreshTargetView();
        return false;
    }
    t->candidateNumber = candidateNumberOf(path);
    ++counters_.targetsOpened;
    show(std::move(t));
    return true;
}

// Lowering the count destroys nothing: targets in slots past it stay held, but adding and choosing
// pass them by.
void TargetWorkflow::setRecentCount(int count) { recentCount_ = std::clamp(count, 0, kRecentSlots); }

const target* TargetWorkflow::recentTarget(int slot) const {
    if (slot < 0 || slot >= kRecentSlots) return nullptr;
    return recent_[static_cast<size_t>(slot)].get();
}

void TargetWorkflow::addRecentTarget(std::unique_ptr<target> t) {
    if (recentCount_ <= 0) return;  // no recent views: the target goes
    const auto n = static_cast<size_t>(recentCount_);
    auto empty = std::find_if(recent_.begin(), recent_.begin() + static_cast<long>(n), [](const auto& p) { return !p; });
    if (empty != recent_.begin() + static_cast<long>(n)) {
        *empty = std::move(t);
    } else {
        // The slots in use are kept sorted, so slot 0 holds the lowest number. With three slots
        // holding 12, 15 and 20, adding 17 drops 12 and the sort below leaves 15, 17, 20.
        recent_[0] = std::move(t);  // the lowest number makes room
    }
    // Straight insertion by display number; empty slots count -1 and so come first.
    for (size_t i = 1; i < n; ++i) {
        // The strict comparison leaves targets with equal numbers in their order.
        for (size_t j = i; j > 0 && displayNumber(recent_[j - 1].get()) > displayNumber(recent_[j].get()); --j)
            std::swap(recent_[j - 1], recent_[j]);
    }
}

bool TargetWorkflow::chooseRecent(int slot) {
    if (slot < 0 || slot >= recentCount_ || !recent_[static_cast<size_t>(slot)]) return false;
    // Held here first, because show() assigns over shown_ and would destroy it.
    std::unique_ptr<target> previous = std::move(shown_);
    show(std::move(recent_[static_cast<size_t>(slot)]));
    // The chosen slot is empty by now, so the previous target finds room and pushes none out.
    if (previous) addRecentTarget(std::move(previous));
    // show() redrew before the previous target was back in the list; this redraw picks it up.
    views_.refreshTargetView();
    return true;
}

void TargetWorkflow::onZoomIn() {
    // The limit is tested before the step, so the last step may pass it: from 0.1, eight steps end
    // near 0.0039. The record's own pixel size is left alone.
    if (viewPixelSize_ > 0.005) viewPixelSize_ *= 0.6666666666666666;
    if (viewPixelSize_ <= 0) viewPixelSize_ = 0.1;
    views_.buildMainView();
}

void TargetWorkflow::onZoomOut() {
    // Here too the last step may pass the limit: from 0.1, six steps end near 1.14.
    if (viewPixelSize_ < 1.0) viewPixelSize_ *= 1.5;
    if (viewPixelSize_ <= 0) viewPixelSize_ = 0.1;
    views_.buildMainView();
}

void TargetWorkflow::setRemarks(const std::string& text) {
    remarks_ = text.substr(0, kRemarksSize - 1);
    if (shown_) shown_->record.setRemarks(remarks_);
}

void TargetWorkflow::setTagSelection(int index) {
    // Clamped before the narrowing to a byte, where 300 would otherwise wrap to 44.
    tagSelection_ = std::clamp(index, 0, 255);
    if (shown_) shown_->tag.tagIndex = static_cast<uint8_t>(tagSelection_);
}

void TargetWorkflow::afterChange() {
    shown_.reset();
    remarks_.clear();
    views_.clearViews();
    views_.refreshTargetView();
}

// Only counts and tells; the caller must already have put the shown target back as it was.
void TargetWorkflow::reportSaveFailure(const std::string& reason) {
    ++counters_.saveFailures;
    platform::MessageBoxService::instance().show(
        "Target Not Saved", "The target could not be saved; it stays shown and its candidate file is kept.\n" + reason,
        platform::BoxButtons::Ok, platform::BoxIcon::Error);
}

TargetWorkflow::SaveResult TargetWorkflow::onSave() {
    if (!shown_) {
        views_.refreshTargetView();
        return SaveResult::NothingShown;
    }
    // The outside system removes its flag file when it is ready for the next target.
    if (settings_.vardon == 1 && fileExists(settings_.nalvoFlagFilename)) return SaveResult::FlagFilePresent;

    // A fresh machine has no target folder yet.
    if (const std::string folderError = makeFolder(settings_.targetPath); !folderError.empty()) {
        reportSaveFailure(folderError);
        return SaveResult::Failed;
    }
    target& t = *shown_;
    const bool firstSave = t.record.state != StateSaved;
    const std::string oldPath = t.filePath();
    // The save works on the shown target in place, so these copies are what a failed write
    // restores.
    const TargetRecord oldRecord = t.record;
    const TagBlock oldTag = t.tag;

    int32_t number = firstSave ? settings_.nextTarget : t.record.targetNumber;
    // An opened file carries its count of saves: one below 0 counts as none, and one at the
    // end of the type has no next.
    const std::optional<int32_t> nextResave = firstSave ? 0 : steppedNumber(std::max(t.record.resaveCount, 0), 1);
    if (!nextResave) {
        reportSaveFailure(kSavedTooOften);
        return SaveResult::Failed;
    }
    int32_t resave = *nextResave;
    // Captures by reference, so each call builds the name from the current number or resave count.
    auto nameFor = [&] {
        return firstSave ? targetName(settings_.sequenceNumber, number)
                         : resavedTargetName(settings_.sequenceNumber, number, resave);
    };
    // An offset of 0 would test the same name over and over, so the search then steps by 1. With
    // next target 7, offset 2 and the names for 7 and 9 taken, the target becomes 11 and the next
    // one 13.
    const int32_t step = settings_.nextTargetOffset != 0 ? settings_.nextTargetOffset : 1;
    for (int skips = 0; fileExists(targetFilePath(settings_.targetPath, nameFor())) && skips < kMaxNameSkips; ++skips) {
        // A number past the end of the type would be no number: the save is refused rather
        // than given one that names another file.
        const std::optional<int32_t> next = firstSave ? steppedNumber(number, step) : steppedNumber(resave, 1);
        if (!next) {
            reportSaveFailure(firstSave ? "No target number follows " + std::to_string(number) +
                                              ": set the next target number in the target settings."
                                        : kSavedTooOften);
            return SaveResult::Failed;
        }
        (firstSave ? number : resave) = *next;
    }
    const std::string name = nameFor();

    // The record, tag and path are set before save() because the file is written from them.
    t.record.state = StateSaved;
    t.record.targetNumber = number;
    t.record.resaveCount = resave;
    t.tag.tagIndex = static_cast<uint8_t>(tagSelection_);
    t.record.setRemarks(remarks_);
    t.setPath(targetFilePath(settings_.targetPath, name));
    if (t.save() != 0) {
        t.record = oldRecord;
        t.tag = oldTag;
        t.setPath(oldPath);
        reportSaveFailure(t.lastError());
        return SaveResult::Failed;
    }

    if (settings_.vardon == 1) {
        exports_.writeOutsideSystemImage(t);
        exports_.writeOutsideSystemLine(t);
    }
    exports_.writeJpegImage(t, name);
    exports_.writeHtmlReport(t, name);
    exports_.sendNotice(t);
    // A repeated save leaves the earlier numbered file in place; the path comparison keeps the
    // file just written from being deleted.
    if (firstSave && oldPath.size() >= 2 && oldPath != t.filePath())
        ::unlink(platform::toNativePath(oldPath).c_str());
    if (settings_.asciiLog == 1) exports_.writeAsciiLog(t);
    if (settings_.excelLog == 1) exports_.writeCsvLog(t);
    if (firstSave) {
        // At the end of the type the number stays: the next save finds it taken and says so.
        settings_.nextTarget = steppedNumber(number, settings_.nextTargetOffset).value_or(number);
        settings_.saveCounters(iniPath_);
    }
    ++counters_.targetsSaved;
    // Destroys the target that t refers to, so t must not be used after this.
    afterChange();
    return SaveResult::Saved;
}

void TargetWorkflow::onDelete() {
    if (shown_) {
        if (shown_->record.state == StateSaved) {
            const std::string& path = shown_->filePath();
            // Cuts three characters and keeps the dot, so a path ending in "5.abc" leads to
            // "5.jpg" and "5.htm".
            const std::string base = path.size() >= 3 ? path.substr(0, path.size() - 3) : std::string();
            if (base.size() > 1) {
                ::unlink(platform::toNativePath(base + "jpg").c_str());
                ::unlink(platform::toNativePath(base + "htm").c_str());
            }
        }
        shown_->deleteFile();
    }
    afterChange();
}

void TargetWorkflow::onClose() { afterChange(); }

}  // namespace qv::glimmark
