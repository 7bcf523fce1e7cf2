// Load and save of the "Storage" settings section.

#include <algorithm>
#include <optional>

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/settings/StorageIF.h"
#include "core/settings/SurveyTeamStore.h"

namespace qv {

namespace {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
uint8_t flag(int32_t v) { return v != 0 ? 1 : 0; }

// System types whose settings carry a SEG-Y switch.
bool hasSegySetting(int t) {
    return t == 5 || t == 48 || t == 49 || inRange(t, 57, 59) || t == 64 || t == 65 || t == 68 || inRange(t, 69, 75);
}

// The XTF and SEG-Y kinds the settings give each system type. x: XTF wanted, s: SEG-Y wanted.
void applySystemTypeKinds(StorageControl& c, int t, uint8_t x, uint8_t s,
                          const std::optional<SurveyRecord>& survey) {
    auto& k = c.kindActive;
    if (inRange(t, 57, 59) || inRange(t, 69, 75)) {
        c.newFileOnFormatChange = c.segyChange;
        k[KindXtf] = k[KindXtfLow] = k[KindXtfHigh] = k[KindXtfVeryHigh] = x;
        k[KindSegy] = s;
    } else if (t == 48 || t == 49 || t == 68 || t == 5 || t == 64 || t == 65) {
        if (t == 48 || t == 49 || t == 68) {
            k[KindXtfA] = x;
            k[KindSegyA] = s;
        }
        c.newFileOnFormatChange = c.segyChange;
        k[KindSegy] = s;
        k[KindXtf] = x;
        k[KindXtfLow] = k[KindXtfHigh] = 0;
    } else if (t == 1 || t == 12 || t == 18 || t == 30) {
        k[KindXtf] = x;
        k[KindXtfLow] = k[KindXtfHigh] = 0;
    } else if (t == 62) {
        if (survey) {
            const std::string folder = std::string(SurveyTeamStore::kSurveyDataRoot) + "\\" + survey->name;
            c.recordDir = folder;
            c.playbackDir = folder;
        }
        c.newFileOnFormatChange = 1;
        k[KindXtf] = 0;
        k[KindXtfLow] = k[KindXtfHigh] = x;
        c.playbackFile.clear();
    } else if (t == 0 || t == 4 || inRange(t, 13, 15) || t == 20 || t == 22 || t == 26 || t == 28 || t == 32 ||
               inRange(t, 37, 40) || t == 47 || t == 67) {
        k[KindXtf] = 0;
        k[KindXtfLow] = k[KindXtfHigh] = x;
    } else if (t == 66) {
        k[KindXtf] = 0;
        k[KindXtfLow] = k[KindXtfHigh] = k[KindXtfVeryHigh] = x;
    } else if (t == 6) {
        k[KindXtf] = k[KindXtfLow] = k[KindXtfHigh] = x;
    } else {
        k[KindXtf] = k[KindXtfLow] = k[KindXtfHigh] = 0;
    }
}

}  // namespace

void StorageIF::loadSettings() {
    lock();
    const COkarn2App& app = app_;
    const int systemType = app.systemType;
    const bool bathymetric = app.bathyFrequency != 0;
    std::optional<SurveyRecord> survey;
    if (systemType == 62 && surveyStore_ != nullptr) survey = surveyStore_->getActiveSurvey();
    unlock();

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
    // No file set smaller than 1 MB: a limit of 0 or below would start a new set after every
    // write and delete each one as too small to keep.
    c.maxRecordSize = std::clamp(p.readInt("MaxRecordSize", 500), 1, kMaxRecordSizeLimit);
    c.markFileStart = p.readInt("MarkFileStart", 1);
    c.matchNames = flag(p.readInt("MatchNames", 0));
    c.loopPlayback = flag(p.readInt("LoopPlayback", 0));
    c.dashNaming = flag(p.readInt("TarvikDashTwoDigitFileNaming", 0));
    c.xtfActiveAlways = flag(p.readInt("XTFActiveAlways", 0));
    c.newFileOnFormatChange = flag(p.readInt("XTFSizeChange", 0));
    const uint8_t xtf = c.xtfActiveAlways != 0 ? 1 : flag(p.readInt("XTFActive", 0));
    const int32_t segyFormat = p.readInt("SegyFormat", 1);
    c.segyFormat = (segyFormat == 1 || segyFormat == 5) ? segyFormat : 1;
    const int32_t textFormat = p.readInt("SegyTextFormat", 1);
    c.segyTextFormat = (textFormat == 0 || textFormat == 1) ? textFormat : 1;
    const int32_t fileFormat = p.readInt("SegyFileFormat", 0);
    c.segyFileFormat = (fileFormat == 0 || fileFormat == 1) ? fileFormat : 0;
    c.segyRevision = p.readInt("SegyRevision", 1);
    c.segyEndian = p.readInt("SegyEndian", 0);
    const int32_t latLon = p.readInt("SegyLatLonFormat", 0);
    c.segyLatLonFormat = (latLon == 0 || latLon == 1) ? latLon : 0;
    c.segyChange = flag(p.readInt("SegyChange", 1));
    c.segyHeaveCorrect = flag(p.readInt("segyHeaveCorrect", 0));
    c.segyHeaveMaxMeters = std::clamp(p.readFloat("segyHeaveMaxMeters", 3.0f), 1.0f, 10.0f);
    const uint8_t segy = hasSegySetting(systemType) ? flag(p.readInt("SEGYActive", 0)) : 0;

    if (bathymetric) {
        c.kindActive[KindProcessedOkd] = 1;
        c.matchNames = 1;
        c.kindActive[KindStaveOkd] = flag(p.readInt("RecordStaves", 0));
    } else {
        c.kindActive[KindStaveOkd] = 0;
        c.kindActive[KindProcessedOkd] = 0;
    }
    applySystemTypeKinds(c, systemType, xtf, segy, survey);

    setStorageControl(c);
    startFlags_.fetch_or(kSettingsLoaded);
}

void StorageIF::saveSettings() {
    if ((startFlags_.load() & kSettingsLoaded) == 0) return;
    lock();
    const StorageControl c = control_;
    unlock();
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
