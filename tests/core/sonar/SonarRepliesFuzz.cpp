// Whatever the sonar answers on the command link, taking the reply, the passes and the
// coupling arithmetic that read what it reported must stay within bounds and defined.
//
// Input: byte 0 picks the reply type, byte 1 the subsystem, byte 2 the channel, byte 3 the
// session (odd: the controller's own); the rest is the body.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/COkarn2App.h"
#include "core/sonar/SonarController.h"
#include "core/settings/GeneralSettings.h"

namespace {

using namespace qv;

// Turns each input into one sonar reply, hands it to a controller and then runs the code that
// reads what was stored: a pass over each slot, the coupling ratio of each pair and the pulse
// lists. The stubs here accept the controller's calls and drop them. No result is checked, so a
// fault shows only as a crash or a sanitizer report.
struct NullSink : SonarCommandSink {
    int postSonarCommand(uint16_t, uint8_t, uint8_t, uint8_t, std::span<const uint8_t>) override {
        return 0;
    }
    int forwardSonarMessage(const SonarMessage&) override { return 0; }
};
struct Host : SonarControllerHost {
    int subsystemCount() const override { return 4; }
    int sonarCommandPort() const override { return 4000; }
    bool onePpsRisingEdgeFix() const override { return true; }
};
struct Bathy : BathyArrayIntake {
    void clearSonarArrayFlags() override {}
    bool takeArrayInformation(const SonarMessage&) override { return true; }
    bool takeArrayCalibration(const SonarMessage&) override { return true; }
};

// Byte 0 is taken modulo the 17 entries, so 20 picks index 3, PingRateMessage. Adding or
// reordering entries changes what saved inputs mean.
constexpr uint16_t kTypes[] = {
    SonarHealthMessage, SonarDataMessage, PulseListMessage, PingRateMessage, PulseTableMessage,
    AdcGainMessage, AdcRateMessage, SystemInfoMessage, ArrayChoicesMessage,
    PulseCalibrationMessage, ArrayInfoMessage, ReconnectRequestMessage, ArrayCalibrationMessage,
    SonarIdentityMessage, HeaveInversionMessage, OnePpsEdgeMessage, SystemTableMessage};
// World also indexes this by slot, so it needs an entry for each slot.
constexpr uint8_t kSubsystems[] = {0, 20, 21, 22};

// Members are built in this order and destroyed in reverse, so the controller comes last, after
// everything it is given.
struct World {
    NullSink sink;
    Host host;
    Bathy bathy;
    COkarn2App app;
    GeneralSettings general{app};
    SonarController controller{SonarControllerDeps{sink, app, general, host, nullptr, &bathy}};

    World() {
        general.changeCount = 1;
        general.WaterSoundSpeed = 1500.0f;
        app.systemType = SystemType{66};
        for (int slot = 0; slot < kSonarSlotCount; ++slot) {
            SubsystemConfig c;
            c.EnableControl = 1;
            c.Present = 1;
            c.SubSystem = kSubsystems[slot];
            c.InputChannels = c.Transducers = 2;
            c.SonarOn = 1;
            // Gives 50 for slot 0, 100 for slot 1 and so on, never zero.
            c.PingRate = 50.0f * (slot + 1);
            c.RangeOrRate = slot == 3 ? 0 : 1;
            c.manualPulseOverride = 0;
            c.PulseReselect = 1;
            controller.setSubsystemConfig(c, slot);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and kept for the whole run, so replies pile up and a failure may depend on
    // earlier inputs.
    static World world;
    // Four bytes are read below; an input of exactly four gives an empty body.
    if (size < 4) return 0;
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = kTypes[data[0] % std::size(kTypes)];
    h.subsystem = kSubsystems[data[1] % std::size(kSubsystems)];
    h.channel = data[2];
    h.session = (data[3] & 1) ? SessionSonarCommand : SessionProgram;
    h.commandType = CommandReply;
    SonarMessagePtr m = makeMessage(h, std::span<const uint8_t>(data + 4, size - 4));
    if (!m) return 0;
    world.controller.process(m.get(), MessageSourceSonarCommand, 0);

    for (int slot = 0; slot < kSonarSlotCount; ++slot) {
        // The top bit of byte 1 forces the pass. Four subsystems use only the low two bits, so the
        // choices are independent: 0x82 gives subsystem 21 and a forced pass.
        world.controller.applySubsystemConfig(slot, (data[1] & 0x80) != 0);
        for (int other = 0; other < kSonarSlotCount; ++other)
            (void)world.controller.couplingRatio(slot, other);
        // Holding the snapshot in list keeps it alive while its entries are read.
        if (PulseListSnapshot list = world.controller.pulseList(slot))
            for (const PulseEntry& e : *list) (void)e.nameText();
    }
    (void)world.controller.takePendingPortCorrection();
    return 0;
}
