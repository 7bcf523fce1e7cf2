#pragma once
// The recording configuration dialogs ("Configure Recording") without their window: the
// largest record file, the free-space warning level, the extra output formats beside the own
// one, a new file on data-affecting changes, file name matching and the SEG-Y layout.
//
// They keep no settings of their own: every control shows and changes a field of the storage
// control record in force (each change one StorageIF::modifyControl) or the free-space level
// of the alarm settings (copied, changed and stored whole). A box commits on Enter and focus
// loss: a number is clamped to its range, a text that is no number changes nothing, and the
// box shows the value in force again.
//
// The periodic refresh locks the format options while a recording runs (saying so under
// them) and lifts the lock when it stops, and reloads the controls when any shown value differs
// from the records (a configuration load, another window). The SEG-Y variants also keep the
// revision consistent: revision 2 is always written with an ASCII text header and IEEE samples,
// revision 1 always big-endian.
//
// Three classes: ConfigRecord (the plain dialog), ConfigRecordSBPP (the SEG-Y one) and
// ConfigRecordCombined (SEG-Y with the bathymetric check boxes). Which one a model uses, the
// check boxes shown and the kinds it writes are its frame traits (RecordDialogTraits).
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app/FrameTraits.h"
#include "core/settings/StorageControl.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class StorageIF;
class StatusMonitor;

namespace recordctl {
inline constexpr int kMaxSize = 1083, kMaxSizeSpin = 1084;
inline constexpr int kDiskFree = 1085, kDiskFreeSpin = 1086;
inline constexpr int kXtf = 1159, kNewFile = 1219, kMatchNames = 1160, kStave = 1161;
inline constexpr int kSegy = 1162;
inline constexpr int kRevision1 = 1237, kRevision2 = 1238;
inline constexpr int kBigEndian = 1239, kLittleEndian = 1240;
inline constexpr int kAscii = 1229, kEbcdic = 1230;
inline constexpr int kIbmFloat = 1231, kIeeeFloat = 1232;
inline constexpr int kOneChannel = 1233, kThreeChannels = 1234;
inline constexpr int kArcSeconds = 1235, kDegrees = 1236;
inline constexpr int kHeaveCorrect = 1872, kMaxHeave = 1873;
// Says why the options are greyed while a recording runs.
inline constexpr int kLockNote = 1874;
inline constexpr const char* kLockNoteText =
    "Greyed while a recording runs: stop the recording to change these options.";
}  // namespace recordctl

struct RecordDialogServices {
    StorageIF& storage;
    StatusMonitor& monitor;
    SystemType systemType{};
    bool bathymetry = false;
    // The main frame's New File (the Disk page's); nothing while there is none.
    std::function<void()> newFile;
};

inline constexpr const char* kRecordDialogCaption = "Configure Recording";

// What every variant shares: the two size boxes and their arrows.
class RecordDialogBase : public ui::FormModel {
public:
    std::string maxSizeText, diskFreeText;
    int xtf = 0, newFile = 0, matchNames = 0, stave = 0;

    // Whether the format options are locked because a recording runs.
    bool recordingLocked() const { return locked_; }

protected:
    explicit RecordDialogBase(RecordDialogServices services);
    void declareSizeBoxes();
    // The size boxes from the records; the values shown are kept.
    void loadSizes(const StorageControl& control);
    bool sizesChanged(const StorageControl& control) const;
    // A change of the control record in force, then every control shown again.
    void change(const std::function<void(StorageControl&)>& edit);
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    // A recording runs (the option lock).
    bool recording() const;
    // The word under the options while they are locked (only where a locked option is shown).
    void declareLockNote();
    void showLockNote(std::initializer_list<int> locked);

    RecordDialogServices services_;
    const RecordDialogTraits& traits_;
    bool locked_ = false;

private:
    void storeMaxSize(int32_t size);
    void storeDiskFree(int32_t level);
    int32_t shownMaxSize_ = 0, shownDiskFree_ = 0;
};

class ConfigRecord final : public RecordDialogBase {
public:
    explicit ConfigRecord(RecordDialogServices services);
    void loadSettings() override;
    void refresh() override;

private:
    bool storedValuesChanged() const override;
    void onClick(int id) override;
    int shownNewFile_ = 0;
};

class ConfigRecordSBPP : public RecordDialogBase {
public:
    explicit ConfigRecordSBPP(RecordDialogServices services);
    void loadSettings() override;
    void refresh() override;

    std::string maxHeaveText;
    int segy = 0, heaveCorrect = 0;
    // The radio groups: the checked button's position (0 the first).
    int revision = 0, endian = 0, textFormat = 0, floatFormat = 0, channels = 0, latLon = 0;

protected:
    bool combined() const { return traits_.variant == RecordDialog::Combined; }

private:
    struct Shown {
        int32_t maxSize = 0, diskFree = 0;
        float maxHeave = 0;
        uint8_t segyChange = 0, sgy = 0, xtf = 0, heaveCorrect = 0, stave = 0, matchNames = 0;
        int32_t format = 0, textFormat = 0, fileFormat = 0, latLon = 0, revision = 0, endian = 0;
    };
    bool storedValuesChanged() const override;
    void onClick(int id) override;
    void onCommitBox(int id, std::optional<double> value) override;
    bool available(int kind) const { return (traits_.availableKinds & (1u << kind)) != 0; }
    void lockOptions(bool locked);
    void keepRevisionRule();
    Shown shown_;
    bool revisionDirty_ = true;
};

class ConfigRecordCombined final : public ConfigRecordSBPP {
public:
    explicit ConfigRecordCombined(RecordDialogServices services) : ConfigRecordSBPP(std::move(services)) {}
};

// The dialog of a model's variant.
std::unique_ptr<ui::FormModel> makeRecordDialog(RecordDialogServices services);
ui::FormLayout recordDialogLayout(RecordDialog variant);

}  // namespace qv
