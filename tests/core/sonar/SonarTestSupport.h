#pragma once
// Fakes and helpers for the sonar controller tests: a sink that records every command, a
// host and a bathymetry intake with settable answers, reply builders and a fixture that
// owns a controller with its own application object and general settings.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/sonar/TransmitState.h"
#include "core/sonar/SonarController.h"
#include "core/settings/GeneralSettings.h"

namespace qv::test {

struct RecordedCommand {
    uint16_t type = 0;
    uint8_t commandType = 0;
    uint8_t subsystem = 0;
    uint8_t channel = 0;
    std::vector<uint8_t> body;

    int32_t word(size_t offset = 0) const;  // a 32-bit little-endian value of the body
    // "PulseSelectMessage 123 set 20 0 256 53535f..." : name, type, command, subsystem,
    // channel, body size, body bytes in hex up to the last nonzero byte ("-" for none).
    std::string line() const;
};

class RecordingSink : public SonarCommandSink {
public:
    int postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                         std::span<const uint8_t> body) override;
    // Recorded by its header's fields, as a command.
    int forwardSonarMessage(const SonarMessage& message) override;
    std::vector<RecordedCommand> take();
    std::vector<std::string> takeLines();
    // (type, command type) pairs only, for order checks.
    std::vector<std::pair<uint16_t, uint8_t>> takeKinds();

private:
    std::mutex mutex_;
    std::vector<RecordedCommand> commands_;
};

class FakeHost : public SonarControllerHost {
public:
    int subsystemCount() const override { return count; }
    int sonarCommandPort() const override { return commandPort.load(); }
    bool onePpsRisingEdgeFix() const override { return onePpsFix; }

    int count = 4;
    std::atomic<int> commandPort{4001};
    bool onePpsFix = false;
};

class FakeBathy : public BathyArrayIntake {
public:
    void clearSonarArrayFlags() override { ++clears; }
    bool takeArrayInformation(const SonarMessage&) override { return ++infos, accept; }
    bool takeArrayCalibration(const SonarMessage&) override { return ++calibrations, accept; }

    int clears = 0, infos = 0, calibrations = 0;
    bool accept = true;
};

// A reply from the sonar as it arrives on the command link.
SonarMessagePtr makeReply(uint16_t type, uint8_t subsystem, uint8_t channel,
                          std::span<const uint8_t> body, uint8_t session = SessionSonarCommand,
                          uint8_t commandType = CommandReply);
SonarMessagePtr makeWordReply(uint16_t type, uint8_t subsystem, uint8_t channel, int32_t value);

// A 360-byte pulse list descriptor.
struct Descriptor {
    std::string name;
    uint16_t packedCount = 0;
    uint8_t maxRate = 0;
    uint8_t secondLimit = 0;
    uint32_t a = 0, b = 0, c = 0;
    uint16_t code = 0;
    std::string description;
    uint32_t flags = 0;
};
std::vector<uint8_t> pulseListBody(const std::vector<Descriptor>& descriptors);
// A pulse table entry as the sonar sends it.
PulseEntry tableEntry(const std::string& name, uint16_t packedCount, float maxRate, float c,
                      uint16_t pulseCount = 1);
std::vector<uint8_t> pulseTableBody(const std::vector<PulseEntry>& entries);

// A side-scan or sub-bottom slot as the settings loader would fill it.
SubsystemConfig controlledSlot(int subsystem, int channels, float range, const char* pulse);

class SonarControllerTest : public ::testing::Test {
protected:
    SonarControllerTest();

    void deliver(SonarMessagePtr message, int32_t source = MessageSourceSonarCommand) {
        controller->process(message.get(), source, 0);
    }
    void setType(int type);

    RecordingSink sink;
    FakeHost host;
    FakeBathy bathy;
    COkarn2App app;
    GeneralSettings general{app};
    TransmitState transmit;  // the facade's, whose single-pulse display the controller sets
    std::unique_ptr<SonarController> controller;
};

}  // namespace qv::test
