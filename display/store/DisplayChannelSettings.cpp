/*
 * Moves one display channel's record between memory and its own profile section, and keeps the
 * change count by which holders of copies notice that the record moved. Loading leaves routing,
 * the held side and the done counters as they were. The counting methods tie the record to the
 * general settings through generalEpoch. Nothing here takes a lock: DisplaySettings loads and
 * counts within a locked step on the shared record, but saves from a copy.
 */
#include "display/store/DisplayChannelSettings.h"

#include <algorithm>
#include <cstdio>

#include "common/numeric/SaturatingInt.h"
#include "common/settings/ProfileSection.h"
#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

// Channel 3 gives "DisplayProcessing3", 19 bytes with the terminator, so the 32-byte buffer has
// room to spare.
settings::ProfileSection channelSection(const settings::Profile& profile, int channel) {
    char name[32];
    std::snprintf(name, sizeof name, DisplayChannelSettings::kSectionFormat, channel);
    return settings::ProfileSection(profile, name);
}

// Channels 0 and 1 show sub-bottom data: their first-return threshold is in dB, and their
// TVG ramp starts at the bottom. The side-scan channels 2..5 use percent and the first sample.
bool isSubBottomChannel(int channel) { return channel == 0 || channel == 1; }

}  // namespace

// Taking the general count along with the increment keeps the next currentChangeCount from
// counting again: count 7 and epoch 3 with a general count of 4 become 8 and 4, and the next read
// still returns 8.
void DisplayChannelSettings::markChanged(int32_t generalChangeCount) {
    ++changeCount;
    generalEpoch = generalChangeCount;
}

// Several general changes between two reads raise the count by one: with count 7, epoch 3 and a
// general count of 6, the first read returns 8 and so do later ones. Because a read may write both
// fields, copyChannelIfChanged calls it inside modify.
int32_t DisplayChannelSettings::currentChangeCount(int32_t generalChangeCount) {
    if (generalEpoch != generalChangeCount) {
        ++changeCount;
        // Without this the mismatch would persist, and readers would copy the record for every
        // trace.
        generalEpoch = generalChangeCount;
    }
    return changeCount;
}

// The system type affects the hold-off alone; the channel picks the section, the threshold default
// and where the TVG ramp starts.
void DisplayChannelSettings::loadSettings(const settings::Profile& profile, int channel, SystemType systemType) {
    settings::ProfileSection ps = channelSection(profile, channel);
    // Keys that are only written ("TVG2", "Gain2", ...) are never read: side 1 takes side 0's
    // stored value on every load.
    Holdoff = systemTypeTraits(systemType).surveyEdition ? kFixedHoldoff
                                                         : ps.readFloat("Holdoff", 0.0f);
    TVG = TVG2 = ps.readInt("TVG", 0);
    RefTVG = ps.readFloat("RefTVG", 0.0f);
    TVGLimit = TVGLimit2 = ps.readInt("TVGLimit", 60);
    // Comparing with 0 first matters because the field is a uint8_t: a stored 256 converted
    // directly would become 0.
    AutoTvgOn = ps.readInt("AutoTvgOn", 0) != 0 ? 1 : 0;
    AutoNormalizeOn = ps.readInt("AutoNormalizeOn", 0) != 0 ? 1 : 0;
    if (AutoNormalizeOn) ++normalizeRequest;  // normalise once right after loading
    Gain = Gain2 = ps.readInt("Gain", 0);
    // The offsets have no keys, so each load drops whatever they held.
    gainOffset = gainOffset2 = 0;
    RefGain0 = RefGain1 = ps.readFloat("RefGain0", 0.0f);
    Compression = Compression2 = ps.readInt("Compression", 0);
    TVGStart = ps.readFloat("TVGStart", 0.0f);
    TrackRange = ps.readFloat("TrackRange", 0.0f);
    // The sub-bottom channels' sections hold dB, the side-scan channels' percent.
    TrackThreshold =
        ps.readFloat("TrackThreshold", isSubBottomChannel(channel) ? kDbThresholdDefault : kPercentThresholdDefault);
    TrackEnable = 1;
    LayerStart = ps.readFloat("LayerStart", 0.0f);
    LayerRange = ps.readFloat("LayerRange", 0.0f);
    LayerThreshold = ps.readFloat("LayerThreshold", 0.0f);
    LayerEnable = ps.readInt("LayerEnable", 0);
    LayerHoldOff = ps.readInt("LayerHoldOff", 0);
    Zoom = ps.readFloat("Zoom", 1.0f);
    // A plain cast of a float outside the int32_t range is undefined behaviour, hence the
    // saturating conversion.
    HeaveTimeConst = saturatingInt<int32_t>(ps.readFloat("HeaveTimeConst", 0.0f));
    HeaveSource = ps.readInt("HeaveSource", 0);
    ZoomAverage = ps.readInt("ZoomAverage", 0);
    DirectPath0 = ps.readFloat("DirectPath0", 0.0f);
    DirectPathn = ps.readFloat("DirectPathn", 0.0f);
    DirectPathTraces = DirectPathTraces2 = ps.readInt("DirectPathTraces", 0);
    DirectPathFreeze = DirectPathFreeze2 = ps.readInt("DirectPathFreeze", 0);
    DirectPathEnable = DirectPathEnable2 = ps.readInt("DirectPathEnable", 0);
    // Unlike the three integers above, these side 1 values are read from their own keys and may
    // differ from side 0 after a load.
    DirectPath02 = ps.readFloat("DirectPath02", 0.0f);
    DirectPathn2 = ps.readFloat("DirectPathn2", 0.0f);
    rcTimeConst = ps.readFloat("rcTimeConst", 0.0f);
    rcCalValue = ps.readFloat("rcCalValue", 0.0f);
    tvgFromFirstSample = isSubBottomChannel(channel) ? 0 : 1;
    // The load counts itself, so DisplaySettings runs it through updateChannel; changeChannel
    // would count it twice.
    ++changeCount;
}

// DisplaySettings calls this on a copy, so the increment at the end reaches that copy alone; the
// shared record's count is raised there in a separate step.
void DisplayChannelSettings::saveSettings(const settings::Profile& profile, int channel) {
    settings::ProfileSection ps = channelSection(profile, channel);
    ps.writeFloat("Holdoff", Holdoff);
    ps.writeInt("TVG", TVG);
    ps.writeInt("TVG2", TVG2);
    ps.writeFloat("RefTVG", RefTVG);
    ps.writeInt("TVGLimit", TVGLimit);
    ps.writeInt("TVGLimit2", TVGLimit2);
    ps.writeInt("AutoTvgOn", AutoTvgOn);
    ps.writeInt("AutoNormalizeOn", AutoNormalizeOn);
    ps.writeInt("Gain", Gain);
    ps.writeInt("Gain2", Gain2);
    ps.writeFloat("RefGain0", RefGain0);
    ps.writeInt("Compression", Compression);
    ps.writeInt("Compression2", Compression2);
    ps.writeFloat("TVGStart", TVGStart);
    ps.writeFloat("TrackRange", TrackRange);
    ps.writeFloat("TrackThreshold", TrackThreshold);
    ps.writeInt("TrackEnable", TrackEnable);
    ps.writeFloat("LayerStart", LayerStart);
    ps.writeFloat("LayerRange", LayerRange);
    ps.writeFloat("LayerThreshold", LayerThreshold);
    ps.writeInt("LayerEnable", LayerEnable);
    ps.writeInt("LayerHoldOff", LayerHoldOff);
    // Zoom is a double, so digits beyond float precision are lost in the profile.
    ps.writeFloat("Zoom", static_cast<float>(Zoom));
    // A float holds integers exactly up to 16777216, so the values in use pass through unchanged.
    ps.writeFloat("HeaveTimeConst", static_cast<float>(HeaveTimeConst));
    ps.writeInt("HeaveSource", HeaveSource);
    ps.writeInt("ZoomAverage", ZoomAverage);
    ps.writeFloat("DirectPath0", DirectPath0);
    ps.writeFloat("DirectPathn", DirectPathn);
    ps.writeFloat("DirectPathTraces", static_cast<float>(DirectPathTraces));
    ps.writeInt("DirectPathFreeze", DirectPathFreeze);
    ps.writeInt("DirectPathEnable", DirectPathEnable);
    ps.writeFloat("DirectPath02", DirectPath02);
    ps.writeFloat("DirectPathn2", DirectPathn2);
    ps.writeFloat("DirectPathTraces2", static_cast<float>(DirectPathTraces2));
    ps.writeInt("DirectPathFreeze2", DirectPathFreeze2);
    ps.writeInt("DirectPathEnable2", DirectPathEnable2);
    ps.writeFloat("rcTimeConst", rcTimeConst);
    ps.writeFloat("rcCalValue", rcCalValue);
    ++changeCount;
}

}  // namespace qv
