/*
 * Turns the altitudes of live sub-bottom pings into a number of simultaneous pings, a ping rate
 * and an acquisition delay. process filters the messages and hands the altitude to addDepth, which
 * sums until an average is due; computeRate then fits the pings into that depth and writes the
 * result to the sonar. The work runs on copy_, which after construction only an idle pass (null
 * message) renews, so a settings change takes effect there and restarts the averaging.
 */
#include "display/multiping/MultipingSBSonarProcessor.h"

#include <algorithm>
#include <cmath>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/PingValues.h"
#include "common/numeric/SaturatingInt.h"
#include "core/settings/GeneralSettings.h"
#include "display/multiping/MultipingSonar.h"
#include "platform/Clock.h"

namespace qv {

MultipingSBSonarProcessor::MultipingSBSonarProcessor(const MultipingSettings& settings, MultipingSonar& sonar,
                                                     GeneralSettings& general)
    : settings_(settings), sonar_(sonar), general_(general), lastTick_(tick()) {
    refreshSettings();
}

int64_t MultipingSBSonarProcessor::tick() const {
    return platform::clock().monotonicMs();
}

// Three separate atomic loads: another thread may see the pings of one computation beside the
// depth of the one before.
MultipingStatus MultipingSBSonarProcessor::status() const {
    return {pings_.load(), depth_.load(), updates_.load()};
}

void MultipingSBSonarProcessor::refreshSettings() {
    copy_ = settings_.get();
    haveCopy_ = true;
    // Widened before multiplying, so a large UpdateInterval cannot overflow. Zero or negative
    // seconds end up as 1000 ms.
    const int64_t ms = int64_t{copy_.UpdateInterval} * 1000;
    intervalMs_ = ms <= 992 ? 1000 : ms;
}

void MultipingSBSonarProcessor::resetAverage() {
    depthSum_ = 0;
    depthCount_ = 0;
    lastTick_ = tick();
}

void MultipingSBSonarProcessor::process(const SonarMessage* message, int32_t source, int32_t) {
    if (!message) {
        // Idle pass: a changed record is taken in, and the averaging starts again.
        if (!haveCopy_ || settings_.changeCount() != copy_.changeCount) {
            refreshSettings();
            resetAverage();
        }
        return;
    }
    // With Algorithm 0 pings still pass while active_ is set, so that computeRate can run once
    // more, go back to one ping and clear active_.
    if (source == MessageSourcePlayback || (copy_.Algorithm == 0 && !active_)) return;
    if (message->header.type != SonarDataMessage || message->header.subsystem != SubsystemSubBottom ||
        message->header.channel != 0)
        return;
    const SonarDataHeader* h = sonarDataHeader(*message);
    if (!h || (h->validityFlags & ValidAltitude) == 0) return;
    // A pulse not found leaves pulseLength_ at -1, so the table is searched again with the next
    // ping.
    if (h->groupId != pulseIdentifier_ || !(pulseLength_ > 0)) lookUpPulse(h->groupId);
    const float c = usableSoundSpeed(*h).value_or(general_.getWaterSoundSpeed());
    // Halved because sound travels down and back: seconds times this value are metres of range.
    halfSoundSpeed_ = c * 0.5f;
    addDepth(h->altitude);
}

void MultipingSBSonarProcessor::lookUpPulse(uint16_t identifier) {
    pulseIdentifier_ = identifier;
    pulseLength_ = -1;
    const PulseListSnapshot pulses = sonar_.subBottomPulses();
    if (!pulses) return;
    const size_t n = std::min<size_t>(pulses->size(), kPulsesSearched);
    for (size_t i = 0; i < n; ++i) {
        const PulseEntry& e = (*pulses)[i];
        if (e.nameText().empty()) break;
        if (e.code != identifier) continue;
        pulseLength_ = e.pulseLength * kPulseMargin;
        maxRate_ = e.maxRate;
        return;
    }
}

void MultipingSBSonarProcessor::addDepth(double altitudeMm) {
    if (altitudeMm < 0) return;
    depthSum_ += altitudeMm;
    depthCount_ += 1;
    const int32_t changes = settings_.changeCount();
    // A new change count skips the wait for the interval, as does the first ping, since
    // seenChangeCount_ starts at -1. The automatic mode still waits for three depths.
    if (changes != seenChangeCount_) {
        seenChangeCount_ = changes;
        forced_ = true;
    }
    const bool automatic = copy_.Algorithm == 1;
    if (automatic) {
        if (depthCount_ <= 2) return;
        const int64_t now = tick();
        if (!forced_ && now >= lastTick_ && now <= lastTick_ + intervalMs_) return;
    }
    forced_ = false;
    computeRate();
    resetAverage();
    if (!automatic) {
        // Has to follow computeRate, which may have just put the depth into ADCDelay.
        sonar_.changeSubBottomConfig([](SubsystemConfig& config) { config.ADCDelay = 0; });
    }
}

void MultipingSBSonarProcessor::computeRate() {
    const bool automatic = copy_.Algorithm == 1;
    const double w = copy_.WatercolumnPerPing, b = copy_.SBPerPing, hysteresis = copy_.Hysteresis;
    const double p = pulseLength_, r = maxRate_, h = halfSoundSpeed_;
    double d;
    if (automatic) {
        if (depthCount_ == 0 || b < 10) return;
        d = depthSum_ / depthCount_ / 1000.0;
        keptDepth_ = static_cast<float>(d);
    } else {
        if (!active_) return;
        d = keptDepth_;
        if (d <= 0 || p <= 0) {
            active_ = false;
            currentPings_ = 0;
            return;
        }
    }
    if (d <= 0 || p <= 0 || !(h > 0)) return;

    const double g = h * p;              // the pulse in metres
    const double l = b + g;              // sub-bottom window of one ping
    const double hw = std::max(2 * g, w);
    const double t = hw + l;             // water column of one ping
    int m = saturatingInt<int>((l + d) / (t + 1) + 0.9999);
    m = automatic ? std::clamp(m, 1, kMaxPings) : 1;
    lastEstimate_ = m;
    const double tMin = r > 0 && r <= 50 ? 1.0 / r : kShortestPeriod;
    const double th = t / h;
    const double t0 = std::max(0.0, tMin - th);

    double delay = t0;
    // Lowers m until the pings fit. With w = 10, b = 25, g = 3, h = 750, d = 100 and tMin = 0.02:
    // l = 28, t = 38 and the estimate is 4. Four need 124 m and fail; three leave 14 m, less than
    // a hysteresis of 20, so a rise from one ping stops at two. The delay is then 52 / 1500 =
    // 0.035 s, the period 0.085 s and the rate 11.7 Hz. Three pings already running would stay.
    while (m > 0) {
        const double limit = m == 1 ? 9e30 : (d - m * hw - (m - 1) * l) / ((m - 1) * h);
        delay = std::max(t0, (d - m * hw - (m - 1) * l) / (m * h));
        if (delay >= limit) {
            --m;
            continue;
        }
        if (currentPings_ < m) {
            // An increase is taken only with more than the hysteresis left over.
            if (hysteresis > d - (std::max(tMin, th) * h * m - l) && m > 1) {
                --m;
                continue;
            }
        }
        currentPings_ = m;
        break;
    }
    active_ = automatic;
    const double period = std::max(tMin, th + delay);
    lastDelay_ = delay;
    lastPeriod_ = period;
    if (period <= 0.01) return;
    updates_.fetch_add(1);
    pings_.store(currentPings_);
    depth_.store(static_cast<float>(d));
    const auto rate = static_cast<float>(1.0 / period);
    const auto windowDelay = static_cast<float>(std::max(0.0, d));
    sonar_.changeSubBottomConfig([rate, windowDelay](SubsystemConfig& config) {
        config.PingRate = rate;
        config.ADCDelay = windowDelay;
        config.ADCDepth = 0;
        config.RangeOrRate = 0;
    });
}

}  // namespace qv
