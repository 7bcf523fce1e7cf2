#pragma once
// The sonar pages of the control bar (transmit pages): what they share beyond the family.
// Every change of a sonar setting is one step of the sonar facade on the slot's record
// (change, changeBoth); the step asks the facade to send it, and the facade's next send
// carries it to the sonar (a page never sends). A change of two slots is one step, so both go
// in the same send. A page never keeps a reference into the facade's records: what it shows
// comes from copies, so a change made elsewhere shows as a difference at its next refresh. The
// one command a page orders after a change (the SAS page's calibration query after a pulse
// choice) goes through the calibration controller, which sends the change first.
//
// Slots as the pages use them: 1 the low (or only) side-scan frequency, 2 the high frequency.

#include <functional>
#include <utility>
#include <optional>
#include <span>
#include <vector>

#include "core/sonar/SubsystemConfig.h"
#include "pages/ControlBarPage.h"
#include "pages/PageServices.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

class COkarn2App;

class SonarPage : public ControlBarPage {
protected:
    // services.app and services.sonar are required: without either the page refuses to be made.
    SonarPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services,
              MeterRules meters = {});

    COkarn2App& app() const { return *services_.app; }
    const PageServices& services() const { return services_; }

    SubsystemConfig slot(int s) const;
    // Changes the slot's record in one step of the facade (SonarAccess::changeSlot: `change`
    // calls into nothing else), which asks the facade to send it; a change that returns false
    // stores and sends nothing. Returns whether it stored.
    template <class Change>
    bool change(int slot, Change&& fn) {
        return services_.sonar->changeSlot(slot, std::forward<Change>(fn));
    }
    // Both side-scan frequencies' records (slots 1 and 2) changed in one step (and so sent
    // together).
    void changeBoth(const std::function<void(SubsystemConfig& low, SubsystemConfig& high)>& fn);

    // The value-box commit of a slot's range: bound(typed) gives the metres to store, 0 for no
    // change (a range of 0 is never stored). A range that differs from the one in force is
    // stored with RangeOrRate 1 and sent. Returns the range in force afterwards.
    float commitRange(int slot, std::optional<double> typed, const std::function<float(float)>& bound);
    // A spin step of a slot's range in metres on a ladder; with wholeMetres the range is cut
    // to whole metres first. A step stores the rung with RangeOrRate 1 and sends it. Returns
    // the range in force afterwards.
    float stepRange(int slot, int delta, std::span<const float> ladder, bool wholeMetres = false);
    // Stores a range in metres with RangeOrRate 1 and sends it; 0 or less changes nothing.
    void storeRange(int slot, float metres);

    // A transmit check box: the slot's SonarOn follows the box and is sent; flagBit (when not
    // negative) of the facade's ping flags follows it; checking it stops playback.
    void switchTransmit(int checkId, int slot, int flagBit);
    // The facade's transmit state (ping flags, single-pulse display).
    TransmitState& transmit() const { return services_.sonar->transmitState(); }
    void setTransmitFlag(int bit, bool on) { transmit().setPinging(TransmitState::frequencyBit(bit), on); }
    // Stops playback through the Disk page, when there is one.
    void stopPlayback();
    // The displays window lays its side-scan displays out again.
    void applySideScanLayout();

    float limitRange(float range, int tightHigh) const;

    // What a page last showed of a slot's transmission and range.
    struct ShownSlot {
        int32_t sonarOn = 0;
        float range = 0;
        void take(const SubsystemConfig& c) {
            sonarOn = c.SonarOn;
            range = c.PingRate;
        }
        bool differs(const SubsystemConfig& c) const { return c.SonarOn != sonarOn || c.PingRate != range; }
    };
    // A transmit row: the "on" box with its caption, the range box and its spin.
    void addTransmitRow(int onId, const char* caption, int boxId, int spinId);
    // The slot's SonarOn into the "on" box and its range ("%.0f") into the range box.
    void showSlot(int onId, int boxId, const SubsystemConfig& c);
    // The levels of the port and starboard meters of a one-frequency page.
    static std::vector<MeterText> sideLevels(int portId, int starboardId);
    // The levels and frequencies of a two-frequency page: levels 0, 1 low and 2, 3 high
    // frequency; frequency pairs 0 low and 1 high.
    struct TwoFrequencyMeters {
        int highPort, highStarboard, lowPort, lowStarboard;
        int highStart, highEnd, lowStart, lowEnd;
    };
    static std::vector<MeterText> twoFrequencyLevels(const TwoFrequencyMeters& ids);
    // Fills a survey-speed list with its classes and selects the slot's MultiPulseLimit; a
    // class the list does not have becomes 0 and is stored at once. Returns the class selected.
    int32_t fillSpeedList(int listId, std::span<const char* const> classes, int slot);

private:
    PageServices services_;
    std::function<void()> applySideScanLayout_;
};

}  // namespace qv
