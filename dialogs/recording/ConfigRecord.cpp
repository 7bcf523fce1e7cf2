/*
 * Declares the controls of the recording dialogs and carries clicks, typed numbers and arrow
 * presses into the storage control record or the alarm settings. Each dialog's constructor adds
 * and binds its controls and ends in loadSettings, which copies the stored values into the bound
 * members, remembers what it showed and marks a push as pending. An operator action runs the other
 * way: the handler stores the value, mostly through change(), and loads again, so the controls end
 * up showing what was really stored. The periodic refresh compares the recorder's state with
 * locked_, greys or frees the options, and in the SEG-Y dialogs then runs a postponed revision
 * rule. The layout is built apart from the dialog, so both must be asked for with the same
 * variant.
 */
#include "dialogs/recording/ConfigRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "alarms/StatusMonitor.h"
#include "common/numeric/SaturatingInt.h"
#include "common/settings/SettingRanges.h"
#include "core/settings/StorageIF.h"
#include "core/settings/StorageKinds.h"
#include "core/settings/StorageStatus.h"

namespace qv {

namespace c = recordctl;

namespace {

// The same ranges limit the boxes in declareSizeBoxes and clamp the values in storeMaxSize and
// storeDiskFree, so what a box accepts and what is stored cannot drift apart.
constexpr settings::ValueRange<int32_t> kRecordSize = settings::kMaxRecordSize;
constexpr settings::ValueRange<int32_t> kDiskFree = settings::kMinDiskFree;
constexpr float kMinHeave = settings::kSegyHeaveMaxMetres.lo, kMaxHeave = settings::kSegyHeaveMaxMetres.hi;

// The format must suit the type of the value passed, since snprintf cannot check it. A result
// longer than 31 characters is cut off, and the terminating zero is always written.
std::string printed(const char* format, auto value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Ids are control ids; 1 is the button that closes the dialog.
const ui::ToolTipText kPlainToolTips[] = {
    {c::kMaxSize, "Maximum Recording File Size in MB [1 - 51200]"},
    {c::kDiskFree, "Minimum Available Disk Space Warning Level in MB [1 - 40000]"},
    {1158, "When Recording also Record diagnostics"},
    {c::kXtf, "When Recording also Record in XTF"},
    {c::kMatchNames, "When Re-recording attempt to Match the Original Base File Name"},
    {c::kStave, "When Recording also Record Bathymetric Stave Data"},
    {c::kSegy, "When Recording also Record in SEG-Y"},
    {c::kNewFile, "Start a New File on Changes that effect the Data"},
    {1, "Close this dialog"},
};

// The SEG-Y dialogs' tool tips differ only in the heave correction's.
constexpr std::array<ui::ToolTipText, 18> segyToolTips(std::string_view heaveCorrection) {
    // The array size is part of the return type: one entry too many does not compile, but one too
    // few does and leaves an empty entry at the end, so change the 18 together with the list.
    return {{
        {c::kMaxSize, "Maximum Recording File Size [1 - 51200]"},
        {c::kDiskFree, "Minimum Available Disk Space Warning Level [1 - 40000]"},
        {c::kXtf, "When Recording also Record in XTF"},
        {c::kSegy, "When Recording also Record in SEG-Y"},
        {c::kNewFile, "Start a New File on Changes that effect the Data"},
        {c::kRevision1, "Record SEG-Y revision 1"},
        {c::kRevision2, "Record SEG-Y revision 2"},
        {c::kAscii, "Use ASCII for SEG-Y Text Fields"},
        {c::kEbcdic, "Use EBCDIC for SEG-Y Text Fields"},
        {c::kIbmFloat, "Use IBM Floating Point Values in SEG-Y"},
        {c::kIeeeFloat, "Use IEEE Floating Point Values in SEG-Y"},
        {c::kOneChannel, "Record a Single Channel of SEG-Y Envelope Data"},
        {c::kThreeChannels, "Record Three Channels of SEG-Y Data, Envelope, Real, and Imaginary"},
        {c::kArcSeconds, "Record SEG-Y Latitude and Longitude in Hundredths of a Second"},
        {c::kDegrees, "Record SEG-Y Latitude and Longitude in Ten Thousandths of a Degree"},
        {c::kHeaveCorrect, heaveCorrection},
        {c::kMaxHeave, "Max heave in meters for heave corrected samples in SEG-Y file [1 - 10]"},
        {1, "Close this dialog"},
    }};
}

// Both tables are built at compile time from string literals and last for the whole run, so the
// views in them stay valid however long a dialog lives.
constexpr auto kSegyToolTips = segyToolTips("Record heave corrected samples in SEG-Y file");
constexpr auto kCombinedToolTips = segyToolTips("Record heave corrected trace data in SEG-Y file");

// One check box stands for three kinds here: it shows as checked as soon as one of them is active,
// even when the other two are not. The SEG-Y dialogs look at KindXtf alone instead.
bool anyXtf(const StorageControl& control) {
    return control.active(KindXtf) || control.active(KindXtfLow) || control.active(KindXtfHigh);
}

// The check boxes are bound to int members, so stored flags are brought to exactly 0 or 1 before
// they are shown or compared; a stored 2 would otherwise differ from a checked box's 1.
int flag(bool on) { return on ? 1 : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// What every variant shares
// ---------------------------------------------------------------------------------------

RecordDialogBase::RecordDialogBase(RecordDialogServices services)
    : services_(std::move(services)), traits_(frameTraits(services_.systemType).record) {}

// The boxes start at 0 and are bound to text members; the real numbers arrive when the constructor
// reaches loadSettings, so this has to run before it.
void RecordDialogBase::declareSizeBoxes() {
    ui::FormControl& size = addIntegerBox(c::kMaxSize, 0);
    size.min = kRecordSize.lo;
    size.max = kRecordSize.hi;
    bindText(c::kMaxSize, maxSizeText);
    addSpin(c::kMaxSizeSpin, c::kMaxSize);
    ui::FormControl& free = addIntegerBox(c::kDiskFree, 0);
    free.min = kDiskFree.lo;
    free.max = kDiskFree.hi;
    bindText(c::kDiskFree, diskFreeText);
    addSpin(c::kDiskFreeSpin, c::kDiskFree);
}

// The numbers are kept beside the text for sizesChanged. The widths only pad: 500 becomes " 500"
// with "%4i", while 51200 needs five places and is printed in full.
void RecordDialogBase::loadSizes(const StorageControl& control) {
    shownMaxSize_ = control.maxRecordSize;
    shownDiskFree_ = services_.monitor.getAlertSettings().minDiskFree;
    maxSizeText = printed("%4i", shownMaxSize_);
    diskFreeText = printed("%5i", shownDiskFree_);
}

// Stored values are compared with the numbers last shown, not with the text in the boxes, so a
// half-typed number does not count as a change made elsewhere.
bool RecordDialogBase::sizesChanged(const StorageControl& control) const {
    return control.maxRecordSize != shownMaxSize_ || services_.monitor.getAlertSettings().minDiskFree != shownDiskFree_;
}

// The edit runs inside modifyControl on the record in force, so it should set only its own field
// and leave the others as they are. loadSettings is virtual: the reload is that of the actual
// dialog, which also remembers the new values as shown, so the dialog does not take its own change
// for a foreign one.
void RecordDialogBase::change(const std::function<void(StorageControl&)>& edit) {
    services_.storage.modifyControl([&](StorageControl& control) { edit(control); });
    loadSettings();
}

// Hidden from the start; showLockNote decides at each refresh whether it appears.
void RecordDialogBase::declareLockNote() {
    addControl(c::kLockNote, ui::ControlKind::Text, c::kLockNoteText).wrap = true;
    show({c::kLockNote}, false);
}

// Takes the ids of options that the lock greys. The note appears only if at least one of them is
// declared and visible: a plain dialog that shows just the stave check box has nothing greyed by
// the lock, so it gets no note. An id the dialog never declared is simply passed over.
void RecordDialogBase::showLockNote(std::initializer_list<int> locked) {
    // Greyed without a word, the options would look broken.
    const bool shown = locked_ && std::ranges::any_of(locked, [this](int id) {
                           return find(id) && find(id)->visible;
                       });
    // Called with false as well, which is what takes the note away again once the recording has
    // stopped.
    show({c::kLockNote}, shown);
}

bool RecordDialogBase::recording() const {
    // A model whose recorder runs apart from the option lock never counts as recording here.
    return !traits_.xtfStartsNewFile && services_.storage.getStorageStatus().recordState == StorageStatus::kRecording;
}

// Both the typed number and the arrow end here, so the clamp covers both: an arrow press at the
// upper limit asks for one more than the range allows and stores the limit again.
void RecordDialogBase::storeMaxSize(int32_t size) {
    size = std::clamp<int32_t>(size, kRecordSize.lo, kRecordSize.hi);
    change([size](StorageControl& control) { control.maxRecordSize = size; });
}

// The level lives in the alarm settings and not in the control record, so change() cannot be used.
// The whole set is read just before it is written back, which keeps its other fields, and the
// reload has to be asked for here.
void RecordDialogBase::storeDiskFree(int32_t level) {
    AlertSettings settings = services_.monitor.getAlertSettings();
    settings.minDiskFree = std::clamp<int32_t>(level, kDiskFree.lo, kDiskFree.hi);
    services_.monitor.setAlertSettings(settings);
    loadSettings();
}

void RecordDialogBase::onCommitBox(int id, std::optional<double> value) {
    // An empty optional means the text was no number. Infinities and NaN are turned away too,
    // because clamping a NaN would give a NaN again.
    const bool number = value && std::isfinite(*value);
    // Limiting to one billion first keeps the value within 32 bits, whose largest is 2147483647: a
    // typed 5e12 becomes 1e9 and is then brought to the top of the box's range. It is a lambda so
    // that the optional is read only after the check for a number has passed.
    const auto whole = [&] { return saturatingInt<int32_t>(std::clamp(*value, -1e9, 1e9)); };
    if (id == c::kMaxSize && number) storeMaxSize(whole());
    else if (id == c::kDiskFree && number) storeDiskFree(whole());
    // Whatever was typed, the boxes show the values in force.
    loadSettings();
}

void RecordDialogBase::onSpin(int id, int delta) {
    // Without this a delta of zero would fall into the branch for the down arrow and lower the
    // value.
    if (delta == 0) return;
    // Only the sign counts: a delta of -3 still raises the value by one.
    const int step = delta < 0 ? 1 : -1;  // the up arrow reports a negative change
    // The step starts from the stored value and not from the text in the box, so a number typed
    // but not yet committed is dropped by the reload that follows.
    if (id == c::kMaxSizeSpin) storeMaxSize(services_.storage.getStorageControl().maxRecordSize + step);
    else if (id == c::kDiskFreeSpin) storeDiskFree(services_.monitor.getAlertSettings().minDiskFree + step);
}

// ---------------------------------------------------------------------------------------
// The plain dialog
// ---------------------------------------------------------------------------------------

ConfigRecord::ConfigRecord(RecordDialogServices services) : RecordDialogBase(std::move(services)) {
    // All four check boxes are declared for every model and only their visibility differs.
    // storedValuesChanged relies on this, as it looks them up without a check for null.
    setToolTips(kPlainToolTips);
    declareSizeBoxes();
    addControl(c::kXtf, ui::ControlKind::Check, "XTF Output");
    bindState(c::kXtf, xtf);
    addControl(c::kNewFile, ui::ControlKind::Check, "New File On Parameter Change");
    bindState(c::kNewFile, newFile);
    addControl(c::kMatchNames, ui::ControlKind::Check, "File Name Matching");
    bindState(c::kMatchNames, matchNames);
    addControl(c::kStave, ui::ControlKind::Check, "Unprocessed Stave Data");
    bindState(c::kStave, stave);
    // Everything is hidden first so that each case below needs to name only what its model shows.
    show({c::kXtf, c::kNewFile, c::kMatchNames, c::kStave}, false);
    declareLockNote();
    switch (traits_.checks) {
        case RecordChecks::All:
            show({c::kXtf, c::kNewFile, c::kMatchNames, c::kStave}, true);
            break;
        case RecordChecks::StaveOnly:
            // The stave box needs both the model's trait and the bathymetry option; without the
            // option this model shows none of the four.
            show({c::kStave}, services_.bathymetry);
            enable({c::kMatchNames}, false);
            break;
        case RecordChecks::XtfOnly:
            show({c::kXtf}, true);
            enable({c::kMatchNames}, false);
            break;
        case RecordChecks::None:
            enable({c::kMatchNames}, false);
            break;
        case RecordChecks::XtfAndNewFile:
            show({c::kXtf, c::kNewFile}, true);
            enable({c::kMatchNames}, false);
            break;
    }
    // The last step, because it fills the members bound above and sets the starting values that
    // later comparisons use.
    loadSettings();
}

// Reads one copy of the control record, so the check boxes and the file size come from the same
// state. Nothing is drawn here: pushPending_ only records that the controls have to be brought up
// to date.
void ConfigRecord::loadSettings() {
    const StorageControl control = services_.storage.controlInForce().control;
    xtf = flag(anyXtf(control));
    // Kept twice: newFile is bound to the check box and follows the operator, while shownNewFile_
    // stays at the value loaded from the record.
    newFile = shownNewFile_ = control.newFileOnFormatChange != 0 ? 1 : 0;
    matchNames = flag(control.matchNames != 0);
    stave = flag(control.active(KindStaveOkd));
    loadSizes(control);
    pushPending_ = true;
}

bool ConfigRecord::storedValuesChanged() const {
    const StorageControl control = services_.storage.controlInForce().control;
    // The new-file flag is compared with the loaded value here whether or not its box is visible,
    // so a change made elsewhere is noticed on models that hide it.
    if (sizesChanged(control) || flag(control.newFileOnFormatChange != 0) != shownNewFile_) return true;
    // Only the check boxes shown: a hidden one keeps what it had.
    const auto differs = [&](int id, int state, bool stored) { return find(id)->visible && state != flag(stored); };
    return differs(c::kXtf, xtf, anyXtf(control)) || differs(c::kNewFile, newFile, control.newFileOnFormatChange != 0) ||
           differs(c::kMatchNames, matchNames, control.matchNames != 0) ||
           differs(c::kStave, stave, control.active(KindStaveOkd));
}

// Only the new-file and XTF boxes are locked; name matching, stave data and the two sizes can
// still be changed during a recording. Since locked_ starts as false, a dialog opened while a
// recording runs takes the lock at its first refresh.
void ConfigRecord::refresh() {
    updateData(true);
    const bool running = recording();
    // The new-file box is touched only when the state flips, as nothing else decides about it.
    if (running != locked_) {
        locked_ = running;
        enable({c::kNewFile}, !locked_);
    }
    // XTF is set at every refresh because it depends on a second condition that can change without
    // the lock: where the record says XTF is always active, the box stays greyed even with no
    // recording running.
    const bool xtfAlways = services_.storage.controlInForce().control.xtfActiveAlways != 0;
    enable({c::kXtf}, !locked_ && !xtfAlways);
    showLockNote({c::kNewFile, c::kXtf});
    ui::FormModel::refresh();
}

// Expects the bound member to hold the new state already. The edits read it inside modifyControl,
// before the reload in change() overwrites it with the stored value.
void ConfigRecord::onClick(int id) {
    switch (id) {
        case c::kXtf: {
            const SystemType systemType = services_.systemType;
            // The switch is stored before the new file is asked for below, so the files opened by
            // that request already find the new setting.
            change([&](StorageControl& control) { control.setXtfActiveForSystemType(xtf != 0, systemType); });
            // While recording the switch starts a new set of record files at once.
            if (traits_.xtfStartsNewFile && services_.newFile) services_.newFile();
            break;
        }
        case c::kNewFile:
            change([&](StorageControl& control) { control.newFileOnFormatChange = static_cast<uint8_t>(newFile != 0); });
            break;
        case c::kMatchNames:
            change([&](StorageControl& control) { control.matchNames = static_cast<uint8_t>(matchNames != 0); });
            break;
        case c::kStave:
            change([&](StorageControl& control) { control.kindActive[KindStaveOkd] = static_cast<uint8_t>(stave != 0); });
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// The SEG-Y dialogs
// ---------------------------------------------------------------------------------------

namespace {

// The order has to match the captions in the constructor, which are paired by position: moving an
// id here without its caption would put the wrong label on a button.
const int kRadios[] = {c::kRevision1, c::kRevision2, c::kBigEndian,  c::kLittleEndian,  c::kAscii,      c::kEbcdic,
                       c::kIbmFloat,  c::kIeeeFloat, c::kOneChannel, c::kThreeChannels, c::kArcSeconds, c::kDegrees};

}  // namespace

ConfigRecordSBPP::ConfigRecordSBPP(RecordDialogServices services) : RecordDialogBase(std::move(services)) {
    // combined() reads the model's traits and not the type of the object, so it already answers
    // correctly here, while the base part of a ConfigRecordCombined is still being built.
    if (combined()) setToolTips(kCombinedToolTips);
    else setToolTips(kSegyToolTips);
    declareSizeBoxes();
    addControl(c::kXtf, ui::ControlKind::Check, "XTF Output");
    bindState(c::kXtf, xtf);
    addControl(c::kSegy, ui::ControlKind::Check, "SEG-Y Output");
    bindState(c::kSegy, segy);
    addControl(c::kNewFile, ui::ControlKind::Check, "New File On Parameter Change");
    bindState(c::kNewFile, newFile);
    const char* const captions[] = {"V. 1",
                                    "V. 2",
                                    "Big",
                                    "Little",
                                    "ASCII",
                                    "EBCDIC",
                                    "IBM Floating Point",
                                    "IEEE Floating Point",
                                    "1 - Envelope Data  (Standard)",
                                    "3 - Envelope, Real, Imaginary",
                                    "1 / 100th Second of Arc",
                                    "1 / 10,000th Degree"};
    for (size_t i = 0; i < std::size(kRadios); ++i) addControl(kRadios[i], ui::ControlKind::Radio, captions[i]);
    // The position in each list is the number the bound member takes: the first button is 0, the
    // second 1. The flag() lines in loadSettings and the test in keepRevisionRule depend on this
    // order, so revision 2 is stored as 2 but held in the member as 1.
    bindChoice({c::kRevision1, c::kRevision2}, revision);
    bindChoice({c::kBigEndian, c::kLittleEndian}, endian);
    bindChoice({c::kAscii, c::kEbcdic}, textFormat);
    bindChoice({c::kIbmFloat, c::kIeeeFloat}, floatFormat);
    bindChoice({c::kOneChannel, c::kThreeChannels}, channels);
    bindChoice({c::kArcSeconds, c::kDegrees}, latLon);
    addControl(c::kHeaveCorrect, ui::ControlKind::Check, "Heave Correction");
    bindState(c::kHeaveCorrect, heaveCorrect);
    addRealBox(c::kMaxHeave, kMinHeave, kMaxHeave);
    bindText(c::kMaxHeave, maxHeaveText);
    declareLockNote();
    // The two extra boxes exist only in the combined dialog; loadSettings, lockOptions and the
    // layout repeat the same condition so that they never deal with controls that were not added.
    if (combined()) {
        addControl(c::kMatchNames, ui::ControlKind::Check, "File Name Matching");
        bindState(c::kMatchNames, matchNames);
        addControl(c::kStave, ui::ControlKind::Check, "Unprocessed Stave Data");
        bindState(c::kStave, stave);
        show({c::kMatchNames}, traits_.matchNamesCheck);
        show({c::kStave}, traits_.staveCheck);
    }
    loadSettings();
}

void ConfigRecordSBPP::loadSettings() {
    // Loading can also write: if the two new-file flags disagree, the record is repaired first,
    // and the copy is replaced by what modifyControl returns so that the lines below show the
    // repaired state.
    ControlInForce in = services_.storage.controlInForce();
    // One switch stands for both: a record whose two flags differ gets both set.
    if (in.control.segyChange != in.control.newFileOnFormatChange)
        in = services_.storage.modifyControl([](StorageControl& control) {
            // With segyChange 0 and newFileOnFormatChange 1 both become 1 and the box shows as
            // checked. Switching on is chosen over switching off, so neither output loses a
            // setting that was on.
            control.segyChange = 1;
            control.newFileOnFormatChange = 1;
        });
    const StorageControl& s = in.control;
    xtf = flag(s.active(KindXtf));
    newFile = flag(s.segyChange != 0 && s.newFileOnFormatChange != 0);
    heaveCorrect = flag(s.segyHeaveCorrect != 0);
    // Only a stored 2 selects the second button; any other value shows as revision 1.
    revision = flag(s.segyRevision == 2);
    endian = flag(s.segyEndian != 0);
    // The sample format is stored as 1 for IBM and 5 for IEEE floating point, so everything but 1
    // shows as IEEE.
    floatFormat = flag(s.segyFormat != 1);
    textFormat = flag(s.segyTextFormat != 0);
    channels = flag(s.segyFileFormat != 0);
    latLon = flag(s.segyLatLonFormat != 0);
    segy = flag(s.active(KindSegy));
    if (combined()) {
        stave = flag(s.active(KindStaveOkd));
        matchNames = flag(s.matchNames != 0);
    }
    loadSizes(s);
    maxHeaveText = printed("%.2f", static_cast<double>(s.segyHeaveMaxMeters));
    // Keeps the stored values as they are, not the 0 or 1 shown for them, so storedValuesChanged
    // also notices a change between two values that select the same button.
    shown_ = {.maxSize = s.maxRecordSize,
              .diskFree = services_.monitor.getAlertSettings().minDiskFree,
              .maxHeave = s.segyHeaveMaxMeters,
              .segyChange = s.segyChange,
              .sgy = s.kindActive[KindSegy],
              .xtf = s.kindActive[KindXtf],
              .heaveCorrect = s.segyHeaveCorrect,
              .stave = s.kindActive[KindStaveOkd],
              .matchNames = s.matchNames,
              .format = s.segyFormat,
              .textFormat = s.segyTextFormat,
              .fileFormat = s.segyFileFormat,
              .latLon = s.segyLatLonFormat,
              .revision = s.segyRevision,
              .endian = s.segyEndian};
    pushPending_ = true;
}

// Compares record with record and leaves the bound members out, so what the operator is just
// changing is not mistaken for a change from elsewhere. The heave limit can be compared exactly
// because both sides are copies of a stored float.
bool ConfigRecordSBPP::storedValuesChanged() const {
    const StorageControl s = services_.storage.controlInForce().control;
    const Shown& k = shown_;
    if (sizesChanged(s) || s.segyHeaveMaxMeters != k.maxHeave || s.segyChange != k.segyChange ||
        s.kindActive[KindSegy] != k.sgy || s.kindActive[KindXtf] != k.xtf || s.segyHeaveCorrect != k.heaveCorrect ||
        s.segyFormat != k.format || s.segyTextFormat != k.textFormat || s.segyFileFormat != k.fileFormat ||
        s.segyLatLonFormat != k.latLon || s.segyRevision != k.revision || s.segyEndian != k.endian)
        return true;
    // The plain SEG-Y dialog has no controls for these two, so a change in them is no reason to
    // reload it.
    return combined() && (s.kindActive[KindStaveOkd] != k.stave || s.matchNames != k.matchNames);
}

// The size boxes are left out on purpose of the lists below and stay usable during a recording.
// Unlocking enables every listed option, including those that the chosen revision rules out, so
// the caller has to have the revision rule run again afterwards.
void ConfigRecordSBPP::lockOptions(bool locked) {
    for (int id : {c::kXtf, c::kSegy, c::kNewFile, c::kHeaveCorrect, c::kMaxHeave}) enable({id}, !locked);
    for (int id : kRadios) enable({id}, !locked);
    if (combined()) {
        // A box the model hides keeps its state untouched.
        if (traits_.staveCheck) enable({c::kStave}, !locked);
        if (traits_.matchNamesCheck) enable({c::kMatchNames}, !locked);
    }
}

void ConfigRecordSBPP::refresh() {
    updateData(true);
    const bool running = recording();
    if (running && !locked_) {
        lockOptions(true);
        locked_ = true;
    } else if (!running && locked_) {
        lockOptions(false);
        // lockOptions(false) has just freed all radio buttons. With revision 2 in force that
        // includes EBCDIC and IBM floating point, so the rule must run again to grey them.
        revisionDirty_ = true;
        locked_ = false;
    }
    const bool xtfAlways = services_.storage.controlInForce().control.xtfActiveAlways != 0;
    // Has to follow lockOptions, which frees the XTF box without regard to the setting that keeps
    // XTF always active.
    enable({c::kXtf}, !locked_ && !xtfAlways);
    showLockNote({c::kSegy, c::kRevision1});
    ui::FormModel::refresh();
    // The revision rule changes formats: never while a recording runs (nor may it lift the
    // lock); it runs once the recording stops.
    if (revisionDirty_ && !locked_) keepRevisionRule();
}

// Runs when revisionDirty_ is set: at the first refresh, after a click on a revision button and
// after the lock is lifted, but not before a running recording has ended.
void ConfigRecordSBPP::keepRevisionRule() {
    // The member holds the button's position, so 1 here means revision 2.
    const bool second = revision == 1;
    enable({c::kEbcdic, c::kIbmFloat}, !second);
    enable({c::kLittleEndian}, second);
    // Stored only when it changes something: the record's change count stays for the rest.
    services_.storage.modifyControl([second](StorageControl& control) {
        // Returning false reports that nothing was changed. Revision 2 with text format 0 and
        // sample format 1 goes on and stores 5; with 0 and 5 it stops here. For revision 1 only
        // the byte order counts, and 0 is big-endian.
        if (second ? control.segyTextFormat == 0 && control.segyFormat == 5 : control.segyEndian == 0) return false;
        if (second) {
            control.segyTextFormat = 0;
            control.segyFormat = 5;
        } else {
            control.segyEndian = 0;
        }
        return true;
    });
    loadSettings();
    // The form's own refresh has already run by now, so the corrected buttons are pushed from here
    // instead of waiting for the next round.
    pushIfPending();
    revisionDirty_ = false;
}

void ConfigRecordSBPP::onCommitBox(int id, std::optional<double> value) {
    if (id != c::kMaxHeave) {
        RecordDialogBase::onCommitBox(id, value);
        return;
    }
    if (value && std::isfinite(*value)) {
        // The limit is clamped, not refused: going by the range in the tool tip, 12.5 is stored as
        // 10 and 0.2 as 1.
        const float meters = std::clamp(static_cast<float>(*value), kMinHeave, kMaxHeave);
        change([meters](StorageControl& control) { control.segyHeaveMaxMeters = meters; });
    }
    // Also reached when the text was no number; the reload then puts the stored limit back in the
    // box.
    loadSettings();
}

void ConfigRecordSBPP::onClick(int id) {
    // Stores one of the numeric SEG-Y fields, given as a pointer to member, through change(), so
    // each radio click is one change of the record followed by a reload.
    const auto set = [this](auto field, int32_t value) {
        change([&](StorageControl& control) { control.*field = value; });
    };
    switch (id) {
        case c::kXtf:
            change([this](StorageControl& control) {
                // Walks the XTF kinds as consecutive numbers, so they must stay next to each other
                // in their enumeration. available() tests one bit for each kind, for example bit
                // 5, a mask of 32, for kind 5; kinds the model does not write keep their stored
                // value.
                for (int kind = KindXtf; kind <= KindXtfVeryHigh; ++kind)
                    if (available(kind)) control.kindActive[kind] = static_cast<uint8_t>(xtf != 0);
            });
            break;
        case c::kSegy:
            change([this](StorageControl& control) {
                control.kindActive[KindSegy] = static_cast<uint8_t>(segy != 0);
                if (available(KindSegyA)) control.kindActive[KindSegyA] = static_cast<uint8_t>(segy != 0);
            });
            break;
        case c::kNewFile:
            change([this](StorageControl& control) {
                // Both flags get the same value in one change, so the repair in loadSettings finds
                // nothing to do and an unchecked box stays unchecked.
                control.newFileOnFormatChange = control.segyChange = static_cast<uint8_t>(newFile != 0);
            });
            break;
        case c::kHeaveCorrect:
            change([this](StorageControl& control) { control.segyHeaveCorrect = static_cast<uint8_t>(heaveCorrect != 0); });
            break;
        case c::kMatchNames:
            change([this](StorageControl& control) { control.matchNames = static_cast<uint8_t>(matchNames != 0); });
            break;
        case c::kStave:
            change([this](StorageControl& control) {
                control.kindActive[KindStaveOkd] = static_cast<uint8_t>(stave != 0);
            });
            break;
        case c::kRevision1:
        case c::kRevision2:
            set(&StorageControl::segyRevision, id == c::kRevision2 ? 2 : 1);
            // The click only stores the revision. The formats that depend on it are corrected and
            // greyed by keepRevisionRule at the next refresh.
            revisionDirty_ = true;
            break;
        case c::kBigEndian:
        case c::kLittleEndian:
            set(&StorageControl::segyEndian, id == c::kLittleEndian ? 1 : 0);
            break;
        case c::kAscii:
        case c::kEbcdic:
            set(&StorageControl::segyTextFormat, id == c::kEbcdic ? 1 : 0);
            break;
        case c::kIbmFloat:
        case c::kIeeeFloat:
            set(&StorageControl::segyFormat, id == c::kIeeeFloat ? 5 : 1);
            break;
        case c::kOneChannel:
        case c::kThreeChannels:
            set(&StorageControl::segyFileFormat, id == c::kThreeChannels ? 1 : 0);
            break;
        case c::kArcSeconds:
        case c::kDegrees:
            set(&StorageControl::segyLatLonFormat, id == c::kDegrees ? 1 : 0);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// The variant of a model and the layouts
// ---------------------------------------------------------------------------------------

std::unique_ptr<ui::FormModel> makeRecordDialog(RecordDialogServices services) {
    switch (frameTraits(services.systemType).record.variant) {
        case RecordDialog::SegY:
            return std::make_unique<ConfigRecordSBPP>(std::move(services));
        case RecordDialog::Combined:
            return std::make_unique<ConfigRecordCombined>(std::move(services));
        case RecordDialog::Plain:
            break;
    }
    return std::make_unique<ConfigRecord>(std::move(services));
}

// Places controls by id and says nothing about their visibility, so boxes that a model hides are
// listed too. A cell with id 0 is just a caption.
ui::FormLayout recordDialogLayout(RecordDialog variant) {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{0, "Maximum File Size (MB):"}, Cell{c::kMaxSize}, Cell{c::kMaxSizeSpin}},
                                      {Cell{0, "Free Space Warning (MB):"}, Cell{c::kDiskFree}, Cell{c::kDiskFreeSpin}}},
                             .grid = true});
    if (variant == RecordDialog::Plain) {
        layout.groups.push_back({.rows = {{Cell{c::kXtf}},
                                          {Cell{c::kNewFile}},
                                          {Cell{c::kMatchNames}},
                                          {Cell{c::kStave}},
                                          {Cell{c::kLockNote, {}, true}}}});
        return layout;
    }
    std::vector<std::vector<Cell>> outputs = {{Cell{c::kXtf}}, {Cell{c::kSegy}}, {Cell{c::kNewFile}}};
    // Follows the constructor, which adds these two boxes only for the combined dialog.
    if (variant == RecordDialog::Combined) {
        outputs.push_back({Cell{c::kMatchNames}});
        outputs.push_back({Cell{c::kStave}});
    }
    layout.groups.push_back({.rows = std::move(outputs)});
    layout.groups.push_back({.title = "Revision", .rows = {{Cell{c::kRevision1}, Cell{c::kRevision2}}}});
    layout.groups.push_back({.title = "Endian", .rows = {{Cell{c::kBigEndian}, Cell{c::kLittleEndian}}}});
    layout.groups.push_back({.title = "Text Header", .rows = {{Cell{c::kAscii}, Cell{c::kEbcdic}}}});
    layout.groups.push_back({.title = "Data Format", .rows = {{Cell{c::kIbmFloat}, Cell{c::kIeeeFloat}}}});
    layout.groups.push_back({.title = "Output Channels", .rows = {{Cell{c::kOneChannel}}, {Cell{c::kThreeChannels}}}});
    layout.groups.push_back({.title = "Latitude / Longitude Format", .rows = {{Cell{c::kArcSeconds}}, {Cell{c::kDegrees}}}});
    layout.groups.push_back({.rows = {{Cell{c::kHeaveCorrect}},
                                      {Cell{0, "Maximum Heave (Meters):"}, Cell{c::kMaxHeave}},
                                      {Cell{c::kLockNote, {}, true}}}});
    return layout;
}

}  // namespace qv
