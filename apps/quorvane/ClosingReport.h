#pragma once
// What the program says on its standard output when it ends: the pings it received from the
// sonar (per subsystem) and those it played back, apart; the pings the sonar did not deliver
// (the gaps in its ping numbers, per subsystem); those that carried a position, with
// the last one; the waterfall lines it showed (those drawn where nobody could see them, such
// as the hidden motion-tolerant waterfall's, named apart); and the pings it recorded, with how
// many it did not record and why (a record error such as a full disk, and a disk that fell
// behind the recording, per subsystem, among the reasons; the
// parts add up to the whole; the traces the program made itself and recorded, such as the
// nadir gap filler's, are named apart). recordingAtExit: recording was still on when the exit
// stopped it.

#include <string>
#include <vector>

#include "apps/quorvane/PingCounter.h"
#include "display/views/WaterfallLineCounts.h"
#include "recording/processor/StorageDataProcessor.h"

namespace qv {

// recordFiles: the files of the last record set (StorageDataProcessor::lastRecordFiles), named
// on a line of their own when not empty. ends: the last ping of each subsystem that each file
// kind of the last recording holds (StorageDataProcessor::recordingEnds), by subsystem: said on
// a line of their own, one ping per subsystem when every kind that took it ends there, else
// each kind's own, unless pings were lost to a record error (the files then end where the
// error left them). Last, once the recorder queued anything: the most its queue held and the
// longest a message waited in it (how far behind the disk the recording fell at worst).
std::vector<std::string> closingReport(const PingCounter& received, const StorageDataProcessor::PingCounts& recorded,
                                       const WaterfallLineCounts& waterfallLines, bool recordingAtExit,
                                       const std::string& recordFiles = {},
                                       const std::vector<StorageDataProcessor::RecordingEnd>& ends = {});

}  // namespace qv
