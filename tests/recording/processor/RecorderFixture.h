#pragma once
// A recorder on a real displayBus, recording into a temporary folder, with helpers to make
// the messages of a stream and to read back what was recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "recording/processor/RecordingContext.h"
#include "recording/processor/StorageDataProcessor.h"
#include "core/settings/StorageIF.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/TempDir.h"

namespace qv::test {

// What the application object, the sonar, the bathymetry state and the general settings say,
// as a test sets it.
class FakeRecordingContext final : public RecordingContext {
public:
    int type = systemTypeNumber(COkarn2App::kInitialSystemType);
    int bathy = 0;
    bool pinging = true;
    int processingMode = 1;
    int motionMode = MotionTolerantKeepBoth;
    SystemType systemType() const override { return SystemType{type}; }
    int bathyFrequency() const override { return bathy; }
    bool subsystemPings(int) const override { return pinging; }
    int bathyProcessingMode() const override { return processingMode; }
    int motionTolerantMode() const override { return motionMode; }
};

// Counts the messages a bus hands on, to show the bus keeps running.
class CountingObserver final : public MessageObserver {
public:
    std::atomic<int> messages{0};
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m != nullptr) messages.fetch_add(1);
    }
};

// A message with a body of the given size whose bytes follow from seed, so every record of a
// stream differs from its neighbours.
inline SonarMessagePtr patterned(uint16_t type, uint32_t bodySize, uint8_t subsystem, uint8_t channel, int seed) {
    SonarMessagePtr m = makeMessage(type, bodySize, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    auto body = m->body();
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(seed * 31 + i * 7);
    return m;
}

inline SonarMessagePtr ping(uint8_t subsystem, uint8_t channel, int seed, uint32_t samples = 2000) {
    return patterned(SonarDataMessage, kSonarDataHeaderSize + samples, subsystem, channel, seed);
}

class RecorderTest : public TempDirTest {
protected:
    void SetUp() override {
        useSystem(8, 0);
        app.setProfileName(tmp.file("Profile.ini"));
        folder = (tmp.path() / "rec").string();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        recorder.reset();
        bus.reset();
    }

    // The system as the storage object (through the application) and the recorder (through
    // its context) see it.
    void useSystem(int type, int bathyFrequency) {
        app.systemType = SystemType{type};
        app.bathyFrequency = bathyFrequency;
        context.type = type;
        context.bathy = bathyFrequency;
    }

    // The bus and the recorder; the first control record registers the recorder on the bus.
    void startBus(MessageProcessor::WorkerMode mode = MessageProcessor::WorkerMode::Manual) {
        bus = std::make_unique<MessageProcessor>("displayBus");
        bus->addObserver(&counter);
        // On a bus the test steps, the test runs the recorder's queue too (drain, idle).
        recorder = std::make_unique<StorageDataProcessor>(
            storage, *bus, context,
            RecorderOptions{.sync = flushToDisk,
                            .queueBytes = queueBytes,
                            .threading = mode == MessageProcessor::WorkerMode::Manual ? RecorderOptions::Threading::Manual
                                                                                       : RecorderOptions::Threading::Own,
                            .writeGate = writeGate});
        StorageControl c;
        c.recordDir = folder;
        c.maxRecordSize = 100;
        storage.setStorageControl(c);
        ASSERT_TRUE(bus->start(4000, mode));
    }

    void record(const std::string& name, const std::function<void(StorageControl&)>& more = {}) {
        storage.modifyControl([&](StorageControl& c) {
            c.recordFileName = name;
            c.setRecordCommand(true, context.bathy != 0, 0);
            if (more) more(c);
        });
    }
    void stopRecording() {
        storage.modifyControl([](StorageControl& c) { c.recordCommand = RecordCommandStop; });
    }

    // Posts and, on a manual bus, dispatches at once. Returns the bytes as posted.
    // mark: what the display processing made of it (DisplayBusMarks.h).
    std::vector<uint8_t> post(SonarMessagePtr m, int32_t source = MessageSourceSonarData, int32_t mark = 0) {
        auto bytes = m->wireBytes();
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        EXPECT_EQ(bus->postMessage(std::move(m), source, mark), kPostQueued);
        if (manual_) drain();
        return copy;
    }
    void drain() {
        while (bus->queueLength() > 0) bus->step();
        recorder->runQueued();
    }
    // One dispatch of the bus, and the recorder on what it queued.
    void step() {
        bus->step();
        recorder->runQueued();
    }
    // An idle pass, in which control changes take effect.
    void idle() {
        bus->step();
        recorder->runQueued();
    }

    std::string path(const std::string& fileName) const { return folder + "/" + fileName; }
    bool exists(const std::string& fileName) const { return std::filesystem::exists(path(fileName)); }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    StorageStatus status() { return storage.getStorageStatus(); }

    static void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }

    bool manual_ = true;
    PendingFlush::Sync flushToDisk;  // empty: fdatasync
    size_t queueBytes = RecorderOptions::kQueueBytes;
    RecordFileSet::WriteGate writeGate;
    std::string folder;
    COkarn2App app;
    StorageIF storage{app};
    FakeRecordingContext context;
    CountingObserver counter;
    std::unique_ptr<MessageProcessor> bus;
    std::unique_ptr<StorageDataProcessor> recorder;
};

}  // namespace qv::test
