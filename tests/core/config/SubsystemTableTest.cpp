/*
 * Pins the order in which the subsystem table runs its steps for load, follow-load, save, start
 * and stop, and the rules for registering a subsystem. Recording subsystems write the callee name
 * of the step they are called for into one shared list, and the tests compare it with the fixed
 * lists written out below. The steps come from stepsOf, so a change of order there must be matched
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/config/SubsystemTable.h"

namespace qv::config {
namespace {

using Calls = std::vector<std::string>;

// A subsystem that records, for each operation run on it, the callee of its step.
class RecordingSubsystem final : public Subsystem {
public:
    RecordingSubsystem(SubsystemId id, Calls& calls) : id_(id), calls_(calls) {}
    void loadSettings() override { note(Operation::Load); }
    void followLoadedSettings() override { note(Operation::FollowLoad); }
    void saveSettings() override { note(Operation::Save); }
    void start() override { note(Operation::Start); }
    void stop() override { note(Operation::Stop); }

private:
    // Looks the name up by operation and id and ignores the step's condition, since the table has
    // already decided to run it. An id with two steps in one order would log both on each call, so
    // the expected lists rely on one step per id and order.
    void note(Operation operation) {
        for (const StepEntry& step : stepsOf(operation))
            if (step.subsystem == id_) calls_.push_back(std::string(step.callee));
    }
    SubsystemId id_;
    Calls& calls_;
};

// Every subsystem of every order, registered.
struct RecordingTable {
    SubsystemTable table;
    Calls calls;
    std::vector<std::unique_ptr<RecordingSubsystem>> subsystems;
    // Takes the ids from the orders themselves, conditional steps included, so a step missing from
    // a recording was left out by its condition and not for want of a subsystem.
    RecordingTable() {
        for (Operation operation :
             {Operation::Load, Operation::FollowLoad, Operation::Save, Operation::Start, Operation::Stop})
            for (const StepEntry& step : stepsOf(operation)) {
                // An id turns up in several orders, and add refuses one that is taken.
                if (table.has(step.subsystem)) continue;
                subsystems.push_back(std::make_unique<RecordingSubsystem>(step.subsystem, calls));
                EXPECT_TRUE(table.add(step.subsystem, *subsystems.back()));
            }
    }
    Calls run(Operation operation, StepContext context) {
        calls.clear();
        table.run(operation, context);
        return calls;
    }
};

// Whole lists are compared, so a swapped pair, a missing step or an extra one fails. Some names,
// such as loadSerialDeviceSettings, have no class in front; here they are plain labels of a step
// and not calls.
const Calls kLoadCommon = {
    "GeneralSettings::loadSettings", "DisplaySettings::loadSettings",
    "loadSerialDeviceSettings", "NavigationInput::loadSettings", "SonarIF::loadSettings",
    "NetworkManager::loadSettings", "StorageIF::loadSettings",
    "StatusMonitor::loadSettings", "PrinterSettings::loadSettings",
    "ImageCaptureSettings::loadSettings", "RemoteSerial::loadSettings",
    "SerialOutput::loadSettings", "TarvikMessageReceiver::loadSettings",
    "TarvikMessageNav::loadSettings", "loadGapFillerSettings",
    "NavFileRecorder::loadSettings"};
// The same on every kind: only owners of serial ports follow a load.
const Calls kFollowLoad = {
    "CableCounterSerialReader::followLoadedSettings", "KPSerialReader::followLoadedSettings",
    "USBLSerialReader::followLoadedSettings", "RemoteSerial::followLoadedSettings",
    "SerialOutput::followLoadedSettings"};
// Saving has its own order: GeneralSettings comes first in loading but fourth here, after
// DisplaySettings, StorageIF and StatusMonitor.
const Calls kSaveCommon = {
    "DisplaySettings::saveSettings", "StorageIF::saveSettings",
    "StatusMonitor::saveSettings", "GeneralSettings::saveSettings",
    "NavigationInput::saveSettings", "saveSerialDeviceSettings", "SonarIF::saveSettings",
    "NetworkManager::saveSettings", "PrinterSettings::saveSettings",
    "ImageCaptureSettings::saveSettings", "RemoteSerial::saveSettings",
    "SerialOutput::saveSettings", "TarvikMessageReceiver::saveSettings",
    "TarvikMessageNav::saveSettings", "saveGapFillerSettings",
    "NavFileRecorder::saveSettings"};
const Calls kStartCommon = {
    "GeneralSettings::start", "DisplaySettings::start", "NavigationInput::start",
    "SonarIF::start", "StorageIF::init", "StatusMonitor::start", "PrinterSettings::start",
    "ImageCaptureSettings::start", "SystemInfoStore::start", "RemoteSerial::start",
    "SerialOutput::start", "StatusMonitor::createAlerter", "TopsideLinks::createProcessors",
    "TargetLink::start", "CoverageFeed::start", "DiagInterface::start",
    "TarvikMessageReceiver::init", "TarvikMessageNav::init", "startGapFiller"};
// Stopping is not the start order reversed: three serial readers and the modem monitor come first,
// and they have no step in the start list.
const Calls kStopCommon = {
    "CableCounterSerialReader::stop", "KPSerialReader::stop", "USBLSerialReader::stop",
    "ModemConsoleMonitor::stop", "DisplaySettings::stop", "RemoteSerial::stop", "SerialOutput::stop", "StatusMonitor::destroyAlerter",
    "deleteTopsideProcessors", "TargetLink::stop", "CoverageFeed::stop", "DiagInterface::stop",
    "PrinterSettings::stop", "ImageCaptureSettings::stop", "TarvikMessageReceiver::stop",
    "TarvikMessageNav::stop", "stopGapFiller", "NavFileRecorder::stop"};

// Takes the first list by value, so the shared constants stay as they are. Appending is enough
// because the conditional steps come after the common ones in each order that has them.
Calls plus(Calls calls, const Calls& tail) {
    calls.insert(calls.end(), tail.begin(), tail.end());
    return calls;
}

// The follow-load order has no field because it is the same for the three cases.
struct OrderCase {
    const char* name;
    StepContext context;
    Calls load, save, start, stop;
};

TEST(SubsystemTable, OrdersRunTheirCalleesInTheFixedOrderForEachSystemKind) {
    const OrderCase cases[] = {
        {"no bathymetry, plain type", {SystemType{0}, 0}, kLoadCommon, kSaveCommon, kStartCommon, kStopCommon},
        {"bathymetry, multi-ping type",
         {SystemType{64}, 2},
         plus(kLoadCommon, {"BathyProcessingState::loadSettings",
                            "BathyBinningSettings::loadSettings",
                            "MultipingSettings::loadSettings"}),
         plus(kSaveCommon, {"BathyProcessingState::saveSettings",
                            "BathyBinningSettings::saveSettings",
                            "MultipingSettings::saveSettings"}),
         plus(kStartCommon, {"BathyProcessingState::start", "BathyBinningSettings::start",
                             "MultipingSettings::startProcessor"}),
         plus(kStopCommon,
              {"BathyProcessingState::deleteProcessor", "BathyBinningSettings::stop"})},
        {"multicast navigation type",
         {SystemType{18}, 0},
         plus(kLoadCommon, {"VKRNivoletMulticastReceiver::loadSettings"}),
         plus(kSaveCommon, {"VKRNivoletMulticastReceiver::saveSettings"}),
         plus(kStartCommon, {"VKRNivoletMulticastReceiver::start"}),
         plus(kStopCommon, {"VKRNivoletMulticastReceiver::stop"})},
    };
    RecordingTable recording;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recording.run(Operation::Load, c.context), c.load);
        EXPECT_EQ(recording.run(Operation::FollowLoad, c.context), kFollowLoad);
        EXPECT_EQ(recording.run(Operation::Save, c.context), c.save);
        EXPECT_EQ(recording.run(Operation::Start, c.context), c.start);
        EXPECT_EQ(recording.run(Operation::Stop, c.context), c.stop);
    }
}

// Of 64 to 68, types 66 and 67 do not count. The second context number stays 0, so the type alone
// decides.
TEST(SubsystemTable, MultiPingTypesAreExactlyFiveAnd64To68WithoutTheOthers) {
    for (int type = 0; type < 80; ++type) {
        const bool expected = type == 5 || type == 64 || type == 65 || type == 68;
        EXPECT_EQ(conditionHolds(StepCondition::Multiping, {SystemType{type}, 0}), expected) << type;
    }
}

TEST(SubsystemTable, EverySubsystemHasAStepAndAName) {
    // Indexed by the id's number, so the ids must run from 0 to kSubsystemCount - 1 without gaps;
    // a gap would stay false and fail below. One step in one order is enough.
    std::vector<bool> named(kSubsystemCount, false);
    for (Operation operation :
         {Operation::Load, Operation::FollowLoad, Operation::Save, Operation::Start, Operation::Stop})
        for (const StepEntry& step : stepsOf(operation)) named[static_cast<size_t>(step.subsystem)] = true;
    for (size_t i = 0; i < kSubsystemCount; ++i) {
        const auto id = static_cast<SubsystemId>(i);
        EXPECT_TRUE(named[i]) << subsystemName(id) << " is registered but no order runs it";
        EXPECT_FALSE(subsystemName(id).empty()) << i;
    }
    EXPECT_EQ(subsystemName(SubsystemId::GeneralSettings), "GeneralSettings");
    EXPECT_EQ(subsystemName(SubsystemId::ModemConsoleMonitor), "ModemConsoleMonitor");
}

TEST(SubsystemTable, UnregisteredSubsystemsAreSkippedAndListedOnceAndTakenIdsRefused) {
    Calls calls;
    RecordingSubsystem store(SubsystemId::DisplaySettings, calls), target(SubsystemId::TargetLink, calls);
    SubsystemTable table;
    EXPECT_TRUE(table.add(SubsystemId::DisplaySettings, store));
    // The refused object would log TargetLink::stop, so the DisplaySettings::stop seen after the
    // run proves that the first registration still stands.
    EXPECT_FALSE(table.add(SubsystemId::DisplaySettings, target)) << "one subsystem per id";

    table.run(Operation::Stop, {SystemType{0}, 0});
    EXPECT_EQ(calls, (Calls{"DisplaySettings::stop"}));

    // A run passes over ids without a subsystem; unwiredSteps is where they show, one entry per
    // step, hence TargetLink::start is listed although the run was a Stop.
    auto unwired = table.unwiredSteps();
    EXPECT_EQ(std::ranges::count(unwired, "RemoteSerial::stop"), 1);
    EXPECT_EQ(std::ranges::count(unwired, "DisplaySettings::stop"), 0);
    EXPECT_EQ(std::ranges::count(unwired, "TargetLink::start"), 1);

    {
        // Binds the id to this scope: the object that add refused under the taken id is accepted
        // under its own, and leaving the block frees the id again.
        SubsystemRegistration registered(table, SubsystemId::TargetLink, target);
        calls.clear();
        table.run(Operation::Stop, {SystemType{0}, 0});
        EXPECT_EQ(calls, (Calls{"DisplaySettings::stop", "TargetLink::stop"}));
        EXPECT_TRUE(table.isWired("TargetLink::start"));
    }
    EXPECT_FALSE(table.has(SubsystemId::TargetLink)) << "a registration ends with its owner";
    calls.clear();
    table.run(Operation::Stop, {SystemType{0}, 0});
    EXPECT_EQ(calls, (Calls{"DisplaySettings::stop"}));
}

}  // namespace
}  // namespace qv::config
