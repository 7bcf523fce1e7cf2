// Load and save of the "Storage" settings section.

#include <algorithm>
#include <optional>

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/SonarTraits.h"
#include "core/settings/StorageIF.h"
#include "common/survey/ActiveSurveySource.h"

namespace qv {

namespace {

uint8_t flag(int32_t v) { return v != 0 ? 1 : 0; }

// The XTF and SEG-Y kinds the settings give the model. x: XTF wanted, s: SEG-Y wanted.
void applyModelKinds(StorageControl& c, const SonarTraits& model, uint8_t x, uint8_t s,
                     const std::optional<SurveyRecord>& survey) {
    auto& k = c.kindActive;
    if (model.writesSubBottomTraceFile) {
        c.newFileOnFormatChange = c.segyChange;
        k[KindSegy] = s;
    }
    if (model.dualFrequencySubBottom) {
        k[KindXtfA] = x;
        k[KindSegyA] = s;
    }
    if (model.surveyEdition) {
        if (survey) {
            const std::string folder =
                survey->folder.empty() ? std::string(kSurveyDataRoot) + "\\" + survey->name : survey->folder;
            c.recordDir = folder;
            c.playbackDir = folder;
        }
        c.newFileOnFormatChange = 1;
        c.playbackFile.clear();
    }
    // A bathymetric dual-frequency model starts with XTF off whatever the settings say.
    c.setXtfKinds(model.xtf != XtfRecording::BathymetricDualFrequency && x != 0, model.xtf);
}

}  // namespace

void StorageIF::loadSettings() {
    setStorageControl(readSection());
}

StorageControl StorageIF::readSection() const {
    const SonarTraits& model = app_.traits();
    const bool bathymetric = app_.bathyFrequency != 0;
    std::optional<SurveyRecord> survey;
    const ActiveSurveySource* store = surveyStore_.load();
    if (model.surveyEdition && store != nullptr) survey = store->getActiveSurvey();

    StorageControl c;
    c.playbackCommand = PlaybackStop;
    c.recordCommand = RecordCommandStop;
    c.playing = 0;
    c.playbackSpeed = 20;
    c.recordFileName.clear();

    settings::ProfileSection p(app_.profile(), kSection);
    c.recordDir = p.readString("RecordDir", kDefaultDataFolder);
    c.playbackDir = p.readString("PlaybackDir", kDefaultDataFolder);
    c.playbackFile = p.readString("PlaybackFile", "SonarData");
    c.maxRecordSize = p.readInt("MaxRecordSize", 500);
    c.markFileStart = p.readInt("MarkFileStart", 1);
    c.matchNames = flag(p.readInt("MatchNames", 0));
    c.loopPlayback = flag(p.readInt("LoopPlayback", 0));
    c.dashNaming = flag(p.readInt("TarvikDashTwoDigitFileNaming", 0));
    c.xtfActiveAlways = flag(p.readInt("XTFActiveAlways", 0));
    c.newFileOnFormatChange = flag(p.readInt("XTFSizeChange", 0));
    const uint8_t xtf = c.xtfActiveAlways != 0 ? 1 : flag(p.readInt("XTFActive", 0));
    // The codes each SEG-Y choice takes are their rows' in the table of numeric keys.
    c.segyFormat = p.readInt("SegyFormat", 1);
    c.segyTextFormat = p.readInt("SegyTextFormat", 1);
    c.segyFileFormat = p.readInt("SegyFileFormat", 0);
    c.segyRevision = p.readInt("SegyRevision", 1);
    c.segyEndian = p.readInt("SegyEndian", 0);
    c.segyLatLonFormat = p.readInt("SegyLatLonFormat", 0);
    c.segyChange = flag(p.readInt("SegyChange", 1));
    c.segyHeaveCorrect = flag(p.readInt("segyHeaveCorrect", 0));
    c.segyHeaveMaxMeters = p.readFloat("segyHeaveMaxMeters", 3.0f);
    const uint8_t segy = model.writesSubBottomTraceFile ? flag(p.readInt("SEGYActive", 0)) : 0;

    if (bathymetric) {
        c.kindActive[KindProcessedOkd] = 1;
        c.matchNames = 1;
        c.kindActive[KindStaveOkd] = flag(p.readInt("RecordStaves", 0));
    } else {
        c.kindActive[KindStaveOkd] = 0;
        c.kindActive[KindProcessedOkd] = 0;
    }
    applyModelKinds(c, model, xtf, segy, survey);
    return c;
}

void StorageIF::saveSettings() {
    if ((startFlags_.load() & kSettingsLoaded) == 0) return;
    const StorageControl c = control_.read();
    const auto& k = c.kindActive;
    settings::ProfileSection p(app_.profile(), kSection);
    p.writeString("RecordDir", c.recordDir);
    p.writeString("PlaybackDir", c.playbackDir);
    p.writeString("PlaybackFile", c.playbackFile);
    p.writeInt("MaxRecordSize", c.maxRecordSize);
    p.writeInt("MarkFileStart", c.markFileStart);
    p.writeInt("MatchNames", c.matchNames);
    p.writeInt("LoopPlayback", c.loopPlayback);
    p.writeInt("RecordStaves", k[KindStaveOkd]);
    p.writeInt("XTFSizeChange", c.newFileOnFormatChange);
    p.writeInt("SegyFormat", c.segyFormat);
    p.writeInt("SegyTextFormat", c.segyTextFormat);
    p.writeInt("SegyLatLonFormat", c.segyLatLonFormat);
    p.writeInt("SegyFileFormat", c.segyFileFormat);
    p.writeInt("SegyChange", c.segyChange);
    p.writeInt("SegyRevision", c.segyRevision);
    p.writeInt("SegyEndian", c.segyEndian);
    p.writeInt("segyHeaveCorrect", c.segyHeaveCorrect);
    p.writeFloat("segyHeaveMaxMeters", c.segyHeaveMaxMeters);
    const bool anyXtf = k[KindXtf] || k[KindXtfLow] || k[KindXtfHigh] || k[KindXtfVeryHigh];
    p.writeInt("XTFActive", anyXtf ? 1 : 0);
    p.writeInt("SEGYActive", k[KindSegy] ? 1 : 0);
}

}  // namespace qv
