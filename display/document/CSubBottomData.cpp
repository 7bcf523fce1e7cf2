/*
 * Turns each processed trace into what the displays show. The display tick hands update one record
 * at a time. showMessage refreshes the channel's settings copy, takes the levels and pulse length,
 * feeds the control-bar pages and passes the trace to the views its subsystem and side route to.
 * takeLatestValues unpacks the ping header into the values pages and views share, and may write an
 * altitude back into that header. A tick without a record pushes the display state to the views
 * instead. Views and pages are raw pointers looked up on every use, so an empty slot is skipped.
 */
#include "display/document/CSubBottomData.h"

#include <cmath>
#include <cstdint>

#include "common/messages/PingValues.h"
#include "core/app/COkarn2App.h"
#include "core/app/DepthRule.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayMessage.h"
#include "display/store/DisplaySettings.h"
#include "display/views/DisplayView.h"
#include "platform/Clock.h"

namespace qv {

namespace {

bool validBit(const SonarDataHeader& h, uint16_t bit) {
    return (h.validityFlags & bit) != 0;
}

// The course hundredths live in the high byte of the word at offset 18 (byte 19).
int courseHundredths(const SonarDataHeader& h) {
    return (h.fractionBits >> 8) & 0xFF;
}

// Metres to whole millimetres, truncated; a range that is not a number or does not fit the
// 32-bit altitude word gives 0 or the nearest end instead of an undefined conversion.
int32_t millimetres(float metres) {
    // The product is formed in double, which holds both 32-bit limits exactly, so the comparisons
    // below are exact. 1.9996 m gives 1999, and 3,000,000 m gives INT32_MAX.
    const double mm = static_cast<double>(metres) * 1000.0;
    if (std::isnan(mm)) return 0;
    if (mm >= 2147483647.0) return INT32_MAX;
    if (mm <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(mm);
}

}  // namespace

CSubBottomData::CSubBottomData(DisplayViewTable& views, DocumentSetup setup)
    : views_(views),
      store_(setup.displaySettings),
      general_(setup.general),
      profile_(setup.profile),
      systemType_(setup.systemType),
      waterfallArrangement_(setup.waterfallArrangement),
      multiPingAlgorithm_(std::move(setup.multiPingAlgorithm)) {
    // Construction counts as a settings change, so the quiet time the views wait for starts here.
    state_.lastChangeTime = platform::clock().monotonicMs();
    for (const ViewSetup& s : viewConfiguration(systemType_)) {
        // A view the window did not make is skipped rather than called through a null slot.
        if (DisplayView* view = views_.at(s.view)) view->configure(s.first, s.second, s.third);
    }
}

CSubBottomData::~CSubBottomData() = default;

int CSubBottomData::update(std::unique_ptr<DisplayMessage> record) {
    if (!record) {
        applyDisplaySettings();
        return 0;
    }
    // A record without samples touches neither the latest values nor the pages, yet still returns
    // 1: the result tells that a record was consumed, not that it was shown.
    if (record->sampleCount > 0) showMessage(*record);
    return 1;  // the record is freed here in every case
}

void CSubBottomData::applyDisplaySettings() {
    for (const ViewRef& ref : settingsOrder(systemType_)) {
        if (DisplayView* view = views_.at(ref)) view->applySettings(state_);
    }
}

void CSubBottomData::redrawViews() {
    for (const ViewRef& ref : redrawOrder(systemType_)) {
        if (DisplayView* view = views_.at(ref)) view->blit(false);
    }
}

void CSubBottomData::showTo(std::optional<ViewRef> ref, const DisplayMessage& record) {
    if (!ref) return;
    if (DisplayView* view = views_.at(*ref)) view->showTrace(record, state_);
}

float CSubBottomData::pulseLength(const DisplayMessage& record) const {
    // fractionBits2 is shared: the bits above the lowest four are thousandths of the pulse length,
    // while the lowest four belong to the speed in takeLatestValues. A sweepLength of 20 with
    // fractionBits2 0x1F40 gives 20 + 500/1000 = 20.5.
    return static_cast<float>(record.header.sweepLength) +
           static_cast<float>(record.header.fractionBits2 >> 4) / 1000.0f;
}

void CSubBottomData::showMessage(DisplayMessage& record) {
    // An out-of-range display channel falls back to channel 2, which keeps the index into
    // channelCopies_ valid.
    const int channel =
        record.displayChannel >= 0 && record.displayChannel < DisplaySettings::kChannelCount
            ? record.displayChannel
            : 2;
    DisplayChannelSettings& settings = channelCopies_[static_cast<size_t>(channel)];
    store_.copyChannelIfChanged(settings, channel);
    // takeLatestValues reads this flag to choose the altitude, so it must match the trace's own
    // channel before the values are taken.
    state_.trackingOn = settings.TrackEnable != 0 ? 1 : 0;
    state_.trackThreshold = static_cast<int32_t>(settings.TrackThreshold);
    if (multiPingAlgorithm_) state_.multiPingAlgorithm = multiPingAlgorithm_();

    // Clearing comes before feedPages, so the values of the marked trace itself still reach the
    // zeroed meters.
    if (static_cast<uint32_t>(record.markNumber) == kClearMetersMark) clearMeters(record);

    const int kind = record.displayKind;
    // Kinds 0, 1, 2, 4, 6 and 8 go to entries 0 to 5 (kind 6 gives 6 / 2 + 1 = 4). The odd kinds
    // from 3 up have no entry and leave the levels alone.
    if (kind >= 0 && kind <= 8 && (kind <= 2 || kind % 2 == 0))
        latest_.transmitLevel[static_cast<size_t>(kind <= 1 ? kind : kind / 2 + 1)] =
            record.header.hundredthsValue;

    if (DisplayMeterPage* status = page(PageSlot::StatusAlt)) status->loadSettings();

    if (kind >= 0 && kind < LatestValues::kDisplayKinds)
        latest_.signalLevel[static_cast<size_t>(kind)] = record.header.maxSampleValue;

    latest_.pulseLength = pulseLength(record);

    feedPages(record);

    // The views see the trace with the values taken above (the tracked altitude included).
    const int subsystem = record.subsystemCode;
    // The views get a reference to a record that update frees on return, so they must finish with
    // it or copy what they need during the call.
    if (record.byteTrace) showTo(waveformRoute(systemType_, subsystem, record.side), record);
    if (record.trace) {
        showTo(waterfallRoute(systemType_, subsystem, record.side), record);
        showTo(reflectionRoute(systemType_, subsystem, record.side), record);
    }
}

void CSubBottomData::takeLatestValues(DisplayMessage& record) {
    SonarDataHeader& h = record.header;
    latest_.pingTime = h.pingTime;
    latest_.millisecondsToday = h.millisecondsToday;
    latest_.positionX = h.longitudeOrX;
    latest_.positionY = h.latitudeOrY;
    latest_.coordinateUnits = h.coordinateUnits;
    latest_.heading = h.heading;
    latest_.pitch = h.pitch;
    latest_.roll = h.roll;
    latest_.waterTemperature = h.waterTemperature;
    latest_.dateTime = {h.year, h.dayOfYear, h.hour, h.minute, h.second};
    latest_.pressure = h.pressure;
    // Pressure and position are stored even when their bit is clear, so readers must check the
    // flag. Heave and the kilometre point become 0 instead.
    latest_.pressureValid = validBit(h, ValidPressure) ? 1 : 0;
    latest_.positionValid = validBit(h, ValidPosition) ? 1 : 0;

    // The sound speed of every trace replaces the loaded one, when it is one the displays take
    // (as the settings' is): the views turn it into pixels and the target export into a whole
    // number, and one ping with no number or an absurd one must not reach them.
    const std::optional<float> fromPing = usableSoundSpeed(h);
    // An unusable value falls back to the settings' speed for this trace only; the next usable
    // header takes over again.
    state_.waterSoundSpeed = fromPing.value_or(general_.getWaterSoundSpeed());
    latest_.soundSpeed = state_.waterSoundSpeed;
    latest_.soundSpeedFromSonar = fromPing ? 1 : 0;

    latest_.heave = validBit(h, ValidHeave) ? h.heave : 0.0f;

    if (record.subsystemCode == 0 && (record.displayKind == 0 || record.displayKind == 1))
        latest_.reflectionLevel[static_cast<size_t>(record.displayKind)] = record.reflectionLevel;

    // A course of 123 with fractionBits 0x3200 gives 123 + 50/100 = 123.50 degrees.
    latest_.course =
        static_cast<float>(courseHundredths(h)) / 100.0f + static_cast<float>(h.course);
    latest_.courseValid = validBit(h, ValidCourse) ? 1 : 0;

    // With the override on, the header's speed is used even though its bit is clear. A speed of 45
    // with low bits 3 gives 4.5 + 0.03 = 4.53 knots.
    if (validBit(h, ValidSpeed) || general_.SpeedOverride.load() != 0) {
        latest_.speedValid = 1;
        latest_.speed =
            static_cast<float>(h.fractionBits2 & 15) / 100.0f + static_cast<float>(h.speed) / 10.0f;
    } else {
        latest_.speedValid = 0;
        latest_.speed = 0;
    }

    if (record.displayKind >= 0 && record.displayKind < LatestValues::kDisplayKinds) {
        uint32_t& kindTime = latest_.kindTime[static_cast<size_t>(record.displayKind)];
        // Signed 64-bit arithmetic makes a time that drops back, as at midnight, negative instead
        // of a huge unsigned gap. The distance then stays as it was, but the new time is still
        // stored, so the next trace measures from it. At 4 knots, 500 ms gives about 1.03 m. The
        // time is kept per kind, so traces of other kinds in between do not shorten the interval.
        const int64_t d =
            static_cast<int64_t>(h.millisecondsToday) - static_cast<int64_t>(kindTime);
        if (d > 0 && d < kDistanceGapMs)
            latest_.distance =
                latest_.speed * kMetresPerSecondPerKnot * static_cast<float>(d) / 1000.0f;
        kindTime = h.millisecondsToday;
    }

    latest_.altitude = h.altitude;
    // The tracked bottom range stands in only when the header has no valid altitude and no
    // override is on. The validity bit stays clear, so the header does not claim a measured
    // altitude.
    if (state_.trackingOn && general_.AltitudeOverride.load() == 0 && !validBit(h, ValidAltitude)) {
        // The views see the tracked altitude in the trace's own header.
        latest_.altitude = millimetres(record.bottomRange);
        h.altitude = latest_.altitude;
    }

    latest_.depth = static_cast<float>(h.depth) / 1000.0f;
    latest_.depthOrPressureValid = (h.validityFlags & (ValidPressure | ValidDepth)) != 0 ? 1 : 0;
    latest_.depthMeasured = depthMeasured(h.validityFlags) ? 1 : 0;

    if (validBit(h, ValidKilometrePoint)) {
        latest_.kilometrePoint = h.kilometrePoint;
        latest_.kilometrePointValid = 1;
    } else {
        latest_.kilometrePoint = 0;
        latest_.kilometrePointValid = 0;
    }
}

void CSubBottomData::takeSubBottomValues(const DisplayMessage& record, int channel) {
    if (channel != 0 && channel != 1) return;
    auto& values = subBottomValues_.channels[static_cast<size_t>(channel)];
    values.startFrequency = record.startFrequency;
    values.endFrequency = record.endFrequency;
    values.pulseLength = pulseLength(record);
    values.pulseNumber = record.header.groupId;
    // The copy equals the running count only right after a channel 1 trace; each further channel 0
    // trace puts it one more behind.
    if (channel == 0)
        ++subBottomValues_.channel0Traces;
    else
        subBottomValues_.channel0TracesAtChannel1 = subBottomValues_.channel0Traces;
}

void CSubBottomData::takeSingleSubBottomValues(const DisplayMessage& record) {
    auto& values = subBottomValues_.channels[0];
    values.startFrequency = record.startFrequency;
    values.endFrequency = record.endFrequency;
    values.pulseLength = pulseLength(record);
    values.pulseNumber = record.header.groupId;
}

void CSubBottomData::setSideScanPalette(int viewChannel, const std::string& paletteFile) {
    if (viewChannel < 0 || viewChannel >= kViewChannels) return;
    sideScanPalettes_[static_cast<size_t>(viewChannel)] = paletteFile;
    // Each view channel owns two neighbouring waterfalls, one per side: channel 1 has indices 2
    // and 3.
    for (int side = 0; side < 2; ++side) {
        if (DisplayView* view = views_.at(ViewKind::SideScanWaterfall, viewChannel * 2 + side))
            view->setPalette(paletteFile);
    }
}

void CSubBottomData::setSubBottomPalette(int channel, const std::string& paletteFile) {
    if (channel < 0 || channel >= kSubBottomChannels) return;
    subBottomPalettes_[static_cast<size_t>(channel)] = paletteFile;
    if (DisplayView* view = views_.at(ViewKind::SubBottomWaterfall, channel))
        view->setPalette(paletteFile);
}

const std::string& CSubBottomData::sideScanPalette(int viewChannel) const {
    // Static, because the function returns a reference and a local string would be gone by then.
    static const std::string none;
    if (viewChannel < 0 || viewChannel >= kViewChannels) return none;
    return sideScanPalettes_[static_cast<size_t>(viewChannel)];
}

const std::string& CSubBottomData::subBottomPalette(int channel) const {
    static const std::string none;
    if (channel < 0 || channel >= kSubBottomChannels) return none;
    return subBottomPalettes_[static_cast<size_t>(channel)];
}

void CSubBottomData::registerPage(PageSlot slot, DisplayMeterPage* page) {
    const int i = static_cast<int>(slot);
    // This also refuses PageSlot::Count, which equals the array's size. A page registered in an
    // occupied slot replaces the earlier one.
    if (i < 0 || i >= kPageSlotCount) return;
    pages_[static_cast<size_t>(i)] = page;
}

void CSubBottomData::unregisterPage(const DisplayMeterPage* page) {
    if (!page) return;
    // Slots are matched by pointer, so a page that was already replaced does not remove its
    // successor. The document does not own pages; one that left without this call would stay
    // behind as a dangling pointer.
    for (auto& p : pages_) {
        if (p == page) p = nullptr;
    }
}

DisplayMeterPage* CSubBottomData::page(PageSlot slot) const {
    const int i = static_cast<int>(slot);
    if (i < 0 || i >= kPageSlotCount) return nullptr;
    return pages_[static_cast<size_t>(i)];
}

void CSubBottomData::markSettingsChanged() {
    state_.lastChangeTime = platform::clock().monotonicMs();
}

void CSubBottomData::setSurveySource(std::function<std::optional<SurveyDisplayDefaults>()> source) {
    surveySource_ = std::move(source);
}

}  // namespace qv
