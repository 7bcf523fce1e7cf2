#pragma once
// What "&Load Configuration ..." stopped that was running. A loaded configuration leaves every
// transmitter off (the slots' records come back with transmission off) and recording stopped
// (the storage record comes back with its commands at stop), so an operator who loads one in
// the middle of a line is told at once what to switch on again, instead of finding out from
// the indicator panes.

#include <optional>
#include <string>

namespace qv {

class SonarAccess;
class StorageIF;

struct RunningOperations {
    bool transmitting = false;  // a slot's record has transmission on
    bool recording = false;     // the record command in force is Record
};

RunningOperations runningOperations(const SonarAccess& sonar, StorageIF& storage);

// The box's text for what was running before a load and is not after it; none when nothing
// stopped.
std::optional<std::string> loadStoppedText(const RunningOperations& before, const RunningOperations& after);

inline constexpr const char* kLoadStoppedCaption = "Load Configuration";

}  // namespace qv
