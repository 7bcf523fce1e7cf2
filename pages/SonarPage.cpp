/*
 * Gives the transmit pages their shared steps for reading, changing and showing a sonar slot.
 * Reads take a fresh copy of the slot's record, and edits run as a callback inside the facade,
 * where a result of false means there is nothing to store. The range methods read the slot again
 * afterwards, so a caller shows what is in force and not what was asked for. The remaining helpers
 * build controls, meter tables and the speed list.
 */
#include "pages/SonarPage.h"

#include <stdexcept>

#include "common/numeric/SaturatingInt.h"
#include "core/app/COkarn2App.h"
#include "pages/DiskTransport.h"
#include "pages/Ladder.h"
#include "pages/PageFormat.h"
#include "core/app/RangeLimits.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

SonarPage::SonarPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services,
                     MeterRules meters)
    : ControlBarPage(args, context, meters), services_(services), applySideScanLayout_(context.applySideScanLayout) {
    // Checked once here because app(), slot() and change() dereference these pointers without a
    // test. The Disk page's entry stays optional and is tested where it is used.
    if (!services_.app || !services_.sonar)
        throw std::invalid_argument("the transmit pages need the application and the sonar");
}

SubsystemConfig SonarPage::slot(int s) const {
    return services_.sonar->getSubsystemConfig(s);
}

void SonarPage::changeBoth(const std::function<void(SubsystemConfig& low, SubsystemConfig& high)>& fn) {
    services_.sonar->changeSlots([&](SonarAccess::SlotRecords& r) {
        fn(r[1], r[2]);
        // Both slots are reported as changed whatever fn did, so fn has no way to call the step
        // off.
        return SonarAccess::slotBit(1) | SonarAccess::slotBit(2);
    });
}

float SonarPage::commitRange(int s, std::optional<double> typed, const std::function<float(float)>& bound) {
    if (typed) {
        const float metres = bound(static_cast<float>(*typed));
        // A bound result of 0 means the entry is refused; the record stays as it was and the
        // return below gives the old range back to the box.
        if (metres > 0) {
            change(s, [metres](SubsystemConfig& c) {
                if (metres == c.PingRate) return false;
                c.PingRate = metres;
                c.RangeOrRate = 1;
                return true;
            });
        }
    }
    return slot(s).PingRate;
}

void SonarPage::storeRange(int s, float metres) {
    // Written as a negated comparison so that NaN is refused along with zero and negative ranges.
    if (!(metres > 0)) return;
    change(s, [metres](SubsystemConfig& c) {
        c.PingRate = metres;
        c.RangeOrRate = 1;
    });
}

float SonarPage::stepRange(int s, int delta, std::span<const float> ladder, bool wholeMetres) {
    const SubsystemConfig c = slot(s);
    // With wholeMetres a range of 74.6 looks for its neighbour on the ladder from 74. When the
    // ladder offers no rung, nothing is stored.
    const float current = wholeMetres ? static_cast<float>(saturatingInt(c.PingRate)) : c.PingRate;
    if (const std::optional<float> rung = ladderStep(ladder, current, delta)) storeRange(s, *rung);
    return slot(s).PingRate;
}

void SonarPage::switchTransmit(int checkId, int s, int flagBit) {
    // The box must already hold its new state when this runs, since the slot, the ping flag and
    // the playback stop all follow from it.
    const bool on = member(checkId).value != 0;
    change(s, [on](SubsystemConfig& c) { c.SonarOn = on ? 1 : 0; });
    if (flagBit >= 0) setTransmitFlag(flagBit, on);
    if (on) stopPlayback();
}

void SonarPage::stopPlayback() {
    if (services_.disk) {
        if (DiskTransport* disk = services_.disk->page()) disk->OnStopPlayback();
    }
}

void SonarPage::applySideScanLayout() {
    if (applySideScanLayout_) applySideScanLayout_();
}

void SonarPage::addTransmitRow(int onId, const char* caption, int boxId, int spinId) {
    addControl(onId, ui::ControlKind::Check, caption);
    addControl(boxId, ui::ControlKind::Box);
    addSpin(spinId, boxId);
}

void SonarPage::showSlot(int onId, int boxId, const SubsystemConfig& c) {
    member(onId).value = c.SonarOn;
    member(boxId).text = formatRange(c.PingRate);
}

std::vector<MeterText> SonarPage::sideLevels(int portId, int starboardId) {
    return {{portId, MeterValue::Level, 0}, {starboardId, MeterValue::Level, 1}};
}

std::vector<MeterText> SonarPage::twoFrequencyLevels(const TwoFrequencyMeters& ids) {
    return {
        {ids.highPort, MeterValue::Level, 2},         {ids.highStarboard, MeterValue::Level, 3},
        {ids.lowPort, MeterValue::Level, 0},          {ids.lowStarboard, MeterValue::Level, 1},
        {ids.highStart, MeterValue::FrequencyStart, 1}, {ids.highEnd, MeterValue::FrequencyEnd, 1},
        {ids.lowStart, MeterValue::FrequencyStart, 0},  {ids.lowEnd, MeterValue::FrequencyEnd, 0},
    };
}

int32_t SonarPage::fillSpeedList(int listId, std::span<const char* const> classes, int s) {
    ui::FormControl& list = member(listId);
    list.items.assign(classes.begin(), classes.end());
    const int32_t count = static_cast<int32_t>(classes.size());
    int32_t limit = 0;
    change(s, [&](SubsystemConfig& c) {
        limit = c.MultiPulseLimit;
        // With three classes a limit of 2 is kept and nothing is stored, while 3 or -1 becomes 0.
        // An empty list resets every limit to 0. Taking limit inside the step keeps the selection
        // equal to the record that was tested.
        if (c.MultiPulseLimit >= 0 && c.MultiPulseLimit < count) return false;
        limit = c.MultiPulseLimit = 0;
        return true;
    });
    list.value = limit;
    return limit;
}

float SonarPage::limitRange(float range, int tightHigh) const {
    return limitRangeForSystemType(app(), range, tightHigh);
}

}  // namespace qv
