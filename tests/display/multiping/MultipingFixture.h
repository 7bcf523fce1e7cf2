#pragma once
// The multi-ping settings and processor with a sonar of the test's own that records every
// record it is given, on the fake clock.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/bus/MessageProcessor.h"
#include "display/multiping/MultipingSBSonarProcessor.h"
#include "display/multiping/MultipingSettings.h"
#include "display/multiping/MultipingSonar.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

inline constexpr uint16_t kPulseCode = 7;

class RecordingSonar final : public MultipingSonar {
public:
    PulseListSnapshot subBottomPulses() const override {
        std::lock_guard lock(mutex_);
        return pulses;
    }
    SubsystemConfig subBottomConfig() const override {
        std::lock_guard lock(mutex_);
        return config;
    }
    // Every change asks the facade for a send: the record as each change left it.
    void changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) override {
        std::lock_guard lock(mutex_);
        change(config);
        sent.push_back(config);
    }
    std::vector<SubsystemConfig> sentRecords() const {
        std::lock_guard lock(mutex_);
        return sent;
    }

    // One pulse of the given length (s) and highest rate, and a second one of another code.
    void setPulse(float length, float maxRate) {
        auto list = std::make_shared<PulseList>(2);
        std::memset(list->data(), 0, 2 * sizeof(PulseEntry));
        for (int i = 0; i < 2; ++i) {
            PulseEntry& e = (*list)[i];
            std::strcpy(e.name, i == 0 ? "Chirp 2-8 kHz" : "Chirp 1-4 kHz");
            e.code = static_cast<uint16_t>(kPulseCode + i);
            e.pulseLength = i == 0 ? length : 0.05f;
            e.maxRate = i == 0 ? maxRate : 5.0f;
        }
        std::lock_guard lock(mutex_);
        pulses = list;
    }

    PulseListSnapshot pulses;
    SubsystemConfig config{};
    std::vector<SubsystemConfig> sent;
    mutable std::mutex mutex_;
};

// A sub-bottom ping of subsystem 0, channel 0, with the altitude (mm) valid unless told.
inline SonarMessagePtr subBottomPing(int32_t altitudeMm, bool valid = true, uint16_t code = kPulseCode,
                                     float soundSpeed = 1500.0f) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 64, CommandReply);
    SonarDataHeader h{};
    h.setFullSampleCount(32);
    h.groupId = code;
    h.altitude = altitudeMm;
    h.soundSpeed = soundSpeed;
    h.validityFlags = ValidSoundSpeed | (valid ? ValidAltitude : 0);
    h.writeTo(m->body());
    return m;
}

class MultipingFixture : public TempDirTest {
protected:
    void SetUp() override {
        general.WaterSoundSpeed = 1500.0f;
        sonar.setPulse(0.010f, 50.0f);
        settings.set(MultipingRecord{.Algorithm = 1});
        settings.startProcessor();
        processor = settings.processor();
    }
    void ping(int32_t altitudeMm, int32_t source = MessageSourceSonarData, bool valid = true) {
        SonarMessagePtr m = subBottomPing(altitudeMm, valid);
        processor->process(m.get(), source, 0);
    }
    void idle() { processor->process(nullptr, MessageSourceIdle, 0); }
    // Three pings at the altitude after the update interval passed: one computation.
    void settle(int32_t altitudeMm) {
        clock.advance(10'001);
        for (int i = 0; i < 3; ++i) ping(altitudeMm);
    }
    void change(const MultipingRecord& r) {
        settings.set(r);
        idle();
    }

    FakeClock clock{5'000'000};
    ScopedClock useClock{clock};
    ProgramBasics basics{tmp.file("settings.ini"), 5};
    GeneralSettings& general = basics.general;
    MessageProcessor bus{"displayBus"};
    RecordingSonar sonar;
    MultipingSettings settings{basics.app, bus, sonar, general};
    MultipingSBSonarProcessor* processor = nullptr;
};

}  // namespace qv::test
