#include "recording/survey/SurveyRecordingControl.h"

#include <utility>

#include "core/settings/StorageIF.h"
#include "navigation/network/TarvikMessageReceiver.h"
#include "recording/processor/RecordNaming.h"

namespace qv {

void applySurveyStatus(StorageControl& control, const TarvikKQSSS& record, const SurveyRecordingFacts& facts) {
    if (record.valid == 0) {
        control.recordCommand = RecordCommandStop;
        return;
    }
    // Empty when nothing of the name is left: the recorder then names the set by date and time.
    control.recordFileName = naming::plainRecordName(record.text);
    // A start while a recording runs leaves the kinds of the set being written as they are: a
    // kind switched off here would end its file in the middle of the set.
    if (control.recordCommand == RecordCommandRecord) return;
    control.setRecordCommand(true, facts.bathymetric, facts.binningMethod);
    control.setXtfActiveForSystemType(true, facts.systemType);
}

void registerSurveyRecordingControl(TarvikMessageReceiver& receiver, StorageIF& storage,
                                    std::function<SurveyRecordingFacts()> facts) {
    receiver.addSSSObserver([&storage, facts = std::move(facts)](const TarvikKQSSS& record) {
        const SurveyRecordingFacts now = facts();
        storage.modifyControl([&](StorageControl& c) { applySurveyStatus(c, record, now); });
    });
}

}  // namespace qv
