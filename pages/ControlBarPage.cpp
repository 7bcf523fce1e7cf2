/*
 * Gives control-bar pages their palette lists and signal meters. The meter setters only store
 * numbers, after checking them against the page's MeterRules; showSignalMeters later formats the
 * stored numbers into the text controls chosen by setMeterTexts. A page with a meter slot is
 * registered with the display document from construction to destruction, so the document must
 * outlive it. A palette choice goes straight to the document, and fillLists marks the palette in
 * force there.
 */
#include "pages/ControlBarPage.h"

#include "display/document/CSubBottomData.h"
#include "display/window/PageMeters.h"
#include "pages/PageFormat.h"
#include "pages/PaletteFiles.h"

namespace qv {

// displayState_ is set for every page that has a document, document_ only for one that registered,
// so the destructor unregisters nothing else. Registration happens before the derived class is
// built; the document must not use the page until construction is complete.
ControlBarPage::ControlBarPage(const ControlPageArgs& args, const ControlPageContext& context, MeterRules meters)
    : args_(args), displayState_(context.document), rules_(meters) {
    listsAtActivation();
    if (context.document) {
        if (const std::optional<PageSlot> slot = meterSlotFor(args.id)) {
            document_ = context.document;
            document_->registerPage(*slot, this);
        }
    }
}

ControlBarPage::~ControlBarPage() {
    if (document_) document_->unregisterPage(this);
}

std::string_view ControlBarPage::className() const {
    return controlPageClass(args_.id).className;
}

// The target is stored under the list's id, where choosePalette looks it up. The handler captures
// this, so the list must not call it after the page is gone.
ui::FormControl& ControlBarPage::addPaletteList(int id, PaletteTarget target) {
    paletteLists_[id] = target;
    return addList(id, [this, id](int index) { choosePalette(id, index); });
}

void ControlBarPage::fillLists() {
    const std::vector<std::string> files = paletteFiles();
    // No palette file (or no palette list): the lists stay as they are.
    if (files.empty() || paletteLists_.empty()) return;
    for (const auto& [id, target] : paletteLists_) {
        ui::FormControl& list = member(id);
        list.items = files;
        // -1 means no selection and remains when the palette in force has no file. With files A
        // and B and B in force, the value becomes 1.
        list.value = -1;
        if (!displayState_) continue;
        const std::string& inForce = target.subBottom ? displayState_->subBottomPalette(target.index)
                                                      : displayState_->sideScanPalette(target.index);
        // The stored name exactly: a name differing only in letter case is another file.
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i] == inForce) list.value = static_cast<int>(i);
        }
    }
}

// The index is checked against the items the list holds, not a new reading of the folder, so the
// name stored is the one the user saw. An index of -1 changes nothing.
void ControlBarPage::choosePalette(int id, int index) {
    const ui::FormControl& list = member(id);
    if (!displayState_ || index < 0 || index >= static_cast<int>(list.items.size())) return;
    const PaletteTarget target = paletteLists_.at(id);
    const std::string& name = list.items[static_cast<size_t>(index)];
    if (target.subBottom) displayState_->setSubBottomPalette(target.index, name);
    else displayState_->setSideScanPalette(target.index, name);
}

// Adds only the controls that do not exist yet, so a page can switch between sets sharing ids.
// Controls of an earlier set are not removed; they just stop being updated.
void ControlBarPage::setMeterTexts(std::vector<MeterText> texts) {
    for (const MeterText& m : texts) {
        if (!find(m.id)) addControl(m.id, ui::ControlKind::Text);
    }
    meterTexts_ = std::move(texts);
}

void ControlBarPage::showSignalMeters() {
    updateData(true);
    printMeters();
    updateData(false);
}

// An index outside its array throws through at(), and a negative one does too because it becomes a
// huge size_t. PulseCount and Pulses format the same stored number in two ways.
void ControlBarPage::printMeters() {
    for (const MeterText& m : meterTexts_) {
        const size_t i = static_cast<size_t>(m.index);
        std::string text;
        switch (m.value) {
            case MeterValue::Level:
                text = formatLevel(levels_.at(i));
                break;
            case MeterValue::FrequencyStart:
                text = formatFrequency(frequencies_.at(i)[0]);
                break;
            case MeterValue::FrequencyEnd:
                text = formatFrequency(frequencies_.at(i)[1]);
                break;
            case MeterValue::PulseCount:
                text = formatPulseCount(pulseCounts_.at(i));
                break;
            case MeterValue::Pulses:
                text = formatPulses(pulseCounts_.at(i));
                break;
            case MeterValue::Duration:
                text = formatDuration(pulseDurations_.at(i));
                break;
        }
        member(m.id).text = std::move(text);
    }
}

// Takes the storage slot directly, without the mapping slotOf applies in setPulseCount.
void ControlBarPage::clearPulseCount(int index) {
    if (index >= 0 && index < kMaxBands) pulseCounts_[static_cast<size_t>(index)] = 0;
}

// Maps a sender's index to a storage slot, or to nothing when the page does not take the value.
// Single puts every index in slot 0; ByFlag keeps 0 and sends all others, such as 7 or -1, to slot
// 1. A count of 0 refuses everything.
std::optional<int> ControlBarPage::slotOf(const MeterRules::Set& set, int index) {
    switch (set.select) {
        case MeterRules::Select::Indexed:
            if (index < 0 || index >= set.count) return std::nullopt;
            return index;
        case MeterRules::Select::Single:
            if (set.count < 1) return std::nullopt;
            return 0;
        case MeterRules::Select::ByFlag:
            if (set.count < 2) return std::nullopt;
            return index == 0 ? 0 : 1;
    }
    return std::nullopt;
}

// A refused level leaves the previous one standing. The kMaxLevels test protects the array should
// the rules name more levels than it holds.
void ControlBarPage::setSignalLevel(int32_t level, int index) {
    if (level < 0 || level > 32767 || index < 0 || index >= rules_.levels || index >= kMaxLevels) return;
    levels_[static_cast<size_t>(index)] = level;
}

void ControlBarPage::setFrequencyRange(float startKHz, float endKHz, int index) {
    const std::optional<int> slot = slotOf(rules_.frequencies, index);
    if (!slot || *slot >= kMaxBands) return;
    // Both ends must pass or neither is stored. With frequenciesAboveZero a start of 0 is refused,
    // otherwise it is accepted; a NaN fails either test.
    const bool accepted = rules_.frequenciesAboveZero ? (startKHz > 0 && endKHz > 0) : (startKHz >= 0 && endKHz >= 0);
    if (!accepted) return;
    frequencies_[static_cast<size_t>(*slot)] = {startKHz, endKHz};
}

void ControlBarPage::setPulseCount(int32_t count, int index) {
    const std::optional<int> slot = slotOf(rules_.pulseCounts, index);
    // Counts 0 to 4 are taken; 5 or -1 leaves the old count.
    if (!slot || *slot >= kMaxBands || count < 0 || count > 4) return;
    pulseCounts_[static_cast<size_t>(*slot)] = count;
}

void ControlBarPage::setPulseDuration(float milliseconds, int index) {
    const std::optional<int> slot = slotOf(rules_.pulseDurations, index);
    if (!slot || *slot >= kMaxBands) return;
    pulseDurations_[static_cast<size_t>(*slot)] = milliseconds;
}

// The readers take storage slots and answer 0 outside the array, which cannot be told from a
// stored 0.
int32_t ControlBarPage::signalLevel(int index) const {
    return index >= 0 && index < kMaxLevels ? levels_[static_cast<size_t>(index)] : 0;
}

std::array<float, 2> ControlBarPage::frequencyRange(int index) const {
    return index >= 0 && index < kMaxBands ? frequencies_[static_cast<size_t>(index)] : std::array<float, 2>{};
}

int32_t ControlBarPage::pulseCount(int index) const {
    return index >= 0 && index < kMaxBands ? pulseCounts_[static_cast<size_t>(index)] : 0;
}

float ControlBarPage::pulseDuration(int index) const {
    return index >= 0 && index < kMaxBands ? pulseDurations_[static_cast<size_t>(index)] : 0.0f;
}

}  // namespace qv
