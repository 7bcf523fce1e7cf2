#pragma once
// The pulse lists of the sub-bottom and synthetic-aperture transmit pages: the pulses the sonar
// reported, by position, in a drop-down list. Names are compared over their whole field,
// whether or not a NUL ends them.

#include <string>
#include <vector>

#include "core/sonar/PulseEntry.h"
#include "ui/FormModel.h"

namespace qv {

inline constexpr int kMaxListedPulses = 30;

// What a list shows of an entry: its description, or its name when the sonar gave none.
std::string pulseText(const PulseEntry& entry);
// Whether an entry is the pulse a record names.
bool isPulse(const PulseEntry& entry, const char (&name)[kPulseNameChars]);
// Empties the table and the list, then puts the sonar's entries into both by position (at
// most kMaxListedPulses, up to the first without a name) and selects the one named `name`.
// Returns whether it is there.
bool fillPulseChoice(const PulseList& pulses, const char (&name)[kPulseNameChars], std::vector<PulseEntry>& table,
                     ui::FormControl& list);
// The table entry a list choice names: none for a position outside the table or an entry
// without a name.
const PulseEntry* chosenPulse(const std::vector<PulseEntry>& table, int index);

}  // namespace qv
