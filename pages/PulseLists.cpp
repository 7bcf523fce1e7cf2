/*
 * Keeps a drop-down list and a table of pulse entries in step: fillPulseChoice adds to both
 * together, so a list position is also the table index that chosenPulse turns back into an entry.
 */
#include "pages/PulseLists.h"

namespace qv {

std::string pulseText(const PulseEntry& entry) {
    const std::string_view description = fixedText(entry.description);
    return std::string(description.empty() ? entry.nameText() : description);
}

bool isPulse(const PulseEntry& entry, const char (&name)[kPulseNameChars]) {
    return entry.nameText() == fixedText(name);
}

bool fillPulseChoice(const PulseList& pulses, const char (&name)[kPulseNameChars], std::vector<PulseEntry>& table,
                     ui::FormControl& list) {
    table.clear();
    list.items.clear();
    list.value = -1;
    for (const PulseEntry& entry : pulses) {
        // The first nameless entry ends the list, even if named ones follow it.
        if (entry.nameText().empty() || static_cast<int>(table.size()) == kMaxListedPulses) break;
        // Taken before the push, the table's size is this entry's position. Of duplicate names the
        // first is selected.
        if (list.value < 0 && isPulse(entry, name)) list.value = static_cast<int>(table.size());
        table.push_back(entry);
        list.items.push_back(pulseText(entry));
    }
    return list.value >= 0;
}

// A list value of -1, nothing selected, gives null. The pointer is into the table, so refilling
// the table invalidates it.
const PulseEntry* chosenPulse(const std::vector<PulseEntry>& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.size())) return nullptr;
    const PulseEntry& entry = table[static_cast<size_t>(index)];
    return entry.nameText().empty() ? nullptr : &entry;
}

}  // namespace qv
