#pragma once
// The survey system's logging state drives the recording: a status record ("$KQSSS,") whose
// flag is set starts a recording named after its survey line, one whose flag is clear stops
// it. Every status record publishes a control record, so the recorder re-reads it each time;
// a recording starts when the flag turns on and stops when it turns off. A new line name while
// the recording goes on does not rename it: later file sets continue from the current base.
// The kinds and XTF switches set here stay as set after the recording stops.
//
// The line name comes from another system on the network: it becomes a file name inside the
// record folder only through the plain-name check (no separators, "..", control characters,
// a bounded length), and a name of which nothing is left gives the set a date-and-time name.

#include <functional>

#include "core/app/SystemType.h"
#include "core/settings/StorageControl.h"
#include "navigation/network/TarvikSentences.h"

namespace qv {

class StorageIF;
class TarvikMessageReceiver;

// What the recording control reads of the program when a status record arrives.
struct SurveyRecordingFacts {
    SystemType systemType{};
    bool bathymetric = false;  // the bathymetry frequency is not 0
    int binningMethod = 0;
};

// The change one status record makes to the control record: with the flag set the plain line
// name, the record command with the model's own-format kind (".okd", or on a bathymetric
// system "_Binned.okd" with binning on, else "_Processed.okd") and the model's XTF kinds on;
// with the flag clear the stop command, nothing else. A set flag while the control already
// records changes the line name alone: the running set keeps its kinds.
void applySurveyStatus(StorageControl& control, const TarvikKQSSS& record, const SurveyRecordingFacts& facts);

// Registers the recording control with the survey receiver: each status record is applied to
// the control record in force as one read-modify-write. The storage object and what facts
// reads must outlive the receiver's thread.
void registerSurveyRecordingControl(TarvikMessageReceiver& receiver, StorageIF& storage,
                                    std::function<SurveyRecordingFacts()> facts);

}  // namespace qv
