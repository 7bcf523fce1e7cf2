#pragma once
// The pulse a sonar dialog's combo offers: the dialog's own copy of the entries it offered
// (the combo's item i is entry i of the copy), filled from a subsystem's pulse list in one
// routine. A filter may leave entries out (the pulse calibration dialogs offer only entries
// of two or more pulses per ping): a skipped entry takes no combo index. At most 30 entries
// are offered; the scan ends at the list's end (the list stops at its first empty name).
//
// Names are compared and copied over their whole 80-character field, and descriptions are
// read only within theirs, so an entry without a terminating NUL never reads past its field.
// A choice beyond the offered entries, or of an entry with an empty name, changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sonar/PulseEntry.h"

namespace qv::ui {
struct FormControl;
}

namespace qv {

class PulseChoice {
public:
    static constexpr int kMaxOffered = 30;
    using Filter = std::function<bool(const PulseEntry&)>;

    // Offers the entries of `list` that pass `filter` (none: every entry) in `combo` (a list
    // control: its items become the descriptions, its selection the last offered entry whose
    // name equals `current`, else none) and remembers `current` as the name last filled.
    // Without a list nothing changes and false is returned (a later fill tries again).
    bool fill(const PulseList* list, std::string_view current, ui::FormControl& combo, const Filter& filter = {});

    // The entry behind combo item `index`, or null (beyond the offered ones).
    const PulseEntry* entry(int index) const;
    // The name field to store when the operator chose item `index`: a non-empty name that
    // differs from `current`; none otherwise. Remembered as the name last filled.
    std::optional<PulseEntry> choose(int index, std::string_view current);

    // The name the combo was last filled or chosen with; a refresh refills when the stored
    // pulse moved away from it (another writer chose a pulse).
    std::string_view lastName() const { return lastName_; }
    bool stale(std::string_view current) const { return lastName_ != current; }
    int offered() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<PulseEntry> entries_;
    std::string lastName_;
};

// The pulse calibration dialogs' filter: entries of two or more pulses per ping.
bool isMultiPulseEntry(const PulseEntry& entry);

// Copies an entry's whole name field into a pulse field of the same size.
void copyPulseName(char (&field)[kPulseNameChars], const PulseEntry& entry);

}  // namespace qv
