/*
 * Keeps two parallel lists, the copied entries and the combo's items, which fill rebuilds
 * together. choose looks the picked index up in the copy, so a pulse list that changes after
 * filling cannot alter what an item stands for.
 */
#include "dialogs/sonar/PulseChoice.h"

#include <algorithm>

#include "ui/FormModel.h"

namespace qv {

bool PulseChoice::fill(const PulseList* list, std::string_view current, ui::FormControl& combo,
                       const Filter& filter) {
    if (list == nullptr) return false;
    entries_.clear();
    combo.items.clear();
    combo.itemCodes.clear();
    int selection = -1;
    for (const PulseEntry& e : *list) {
        // Counts offered entries, not scanned ones, so with a filter an entry beyond the list's
        // thirtieth can still be offered.
        if (static_cast<int>(entries_.size()) >= kMaxOffered) break;
        if (e.nameText().empty()) break;
        if (filter && !filter(e)) continue;
        // Taken before the entry is added, so the size is its index: with two entries held, the
        // third gets 2.
        if (e.nameText() == current) selection = static_cast<int>(entries_.size());
        entries_.push_back(e);
        combo.items.emplace_back(fixedText(e.description));
    }
    combo.value = selection;
    lastName_.assign(current);
    return true;
}

const PulseEntry* PulseChoice::entry(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

std::optional<PulseEntry> PulseChoice::choose(int index, std::string_view current) {
    const PulseEntry* e = entry(index);
    if (e == nullptr || e->nameText().empty() || e->nameText() == current) return std::nullopt;
    lastName_.assign(e->nameText());
    return *e;
}

bool isMultiPulseEntry(const PulseEntry& entry) { return entry.packedCount >= 32; }

void copyPulseName(char (&field)[kPulseNameChars], const PulseEntry& entry) {
    std::copy(std::begin(entry.name), std::end(entry.name), std::begin(field));
}

}  // namespace qv
