// The state from several threads at once, as the program uses it: the sonar facade's update
// reads the record for its 7002 on a link change while link threads, bus workers and a dialog
// change it and push DirectPath through the same facade; and a facade that changes the state
// from inside the push.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "tests/bathymetry/state/StateFixture.h"
#include "tests/core/sonar/SonarTestSupport.h"

namespace qv::test {
namespace {

class VehicleState final : public VehicleStateSource {
public:
    explicit VehicleState(const BathyProcessingState& state) : state_(state) {}
    std::array<float, 2> trackState() const override { return {0, 0}; }
    std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const override {
        return state_.getParameters().bytes();
    }

private:
    const BathyProcessingState& state_;
};

TEST(BathyStateThreads, ReadersWritersAndTheFacadeRunTogether) {
    StateRig f(72);  // a remote topside: the facade's update reads the record on every link change
    RecordingSink sink;
    GeneralSettings general{*f.app};
    std::atomic<int32_t> transitions{0};
    VehicleState vehicle(*f.state);
    SonarIFDeps deps{sink, *f.app, general, [&] { return transitions.load(); }};
    deps.pause = {};
    deps.vehicle = &vehicle;
    SonarIF sonar(deps);
    sonar.loadSettings();
    f.state->attachSonar(&sonar);
    f.state->loadSettings();

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // the display tick
        while (!stop) {
            transitions.fetch_add(1);
            sonar.update();
            sink.take();
        }
    });
    threads.emplace_back([&] {  // a dialog moving the minimum range
        for (int i = 0; i < 200; ++i) {
            ProcessingParameterBlock b = f.state->getProcessingBlock();
            b.MinProcessingRange = (i % 2) ? 1.0f : 2.0f;
            f.state->setProcessingBlock(b);
        }
    });
    threads.emplace_back([&] {  // the sonar controller and the engine link
        for (int i = 0; i < 200; ++i) {
            SonarMessagePtr m = makeMessage(ArrayCalibrationMessage, static_cast<uint32_t>(calibrationBodySize(1, 2)), 2);
            m->header.subsystem = static_cast<uint8_t>(f.state->arraySubsystem());
            m->header.channel = static_cast<uint8_t>(i % 2);
            CalibrationBlock block{};
            block.frequency = static_cast<float>(100 + i);
            block.tables = 1;
            block.entries = 2;
            std::memcpy(m->body().data(), &block, sizeof block);
            f.state->takeArrayCalibration(*m);
            f.state->copyCalibrationMessage(i % 2);
            f.state->touch();
        }
    });
    threads.emplace_back([&] {  // the observers
        for (int i = 0; i < 200; ++i) {
            BathyParameters p = f.state->getParameters();
            p.tvgSource = i % 4;
            f.state->setParameters(p);
            f.state->applyTvgSource(true, DisplayTvg{i, 40});
            f.state->applySwathToDisplays();
            (void)f.state->limits();
        }
    });
    for (size_t t = 1; t < threads.size(); ++t) threads[t].join();
    stop = true;
    threads[0].join();
    f.state->updateDirectPath();
    EXPECT_EQ(sonar.getSubsystemConfig(1).DirectPath, f.state->lastDirectPath()) << "the last value pushed is the last set";
    f.state->attachSonar(nullptr);
}

// Nothing of the state is held while DirectPath goes to the facade: a facade whose update
// changes the state (here its first read of the vehicle's track moves the minimum range) finds
// it free, and the push in progress takes the newer value on. Before, the push held its own
// lock across the facade's update, and the change made from there waited on it for ever.
TEST(BathyStateThreads, AFacadeChangingTheStateFromInsideThePushGetsTheNewestDirectPath) {
    class ChangingVehicle final : public VehicleStateSource {
    public:
        explicit ChangingVehicle(BathyProcessingState& state) : state_(state) {}
        std::array<float, 2> trackState() const override {
            if (armed && changes == 0) {
                ++changes;
                ProcessingParameterBlock b = state_.getProcessingBlock();
                b.MinProcessingRange = 7.0f;
                state_.setProcessingBlock(b);
            }
            return {0, 0};
        }
        std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const override {
            return state_.getParameters().bytes();
        }
        bool armed = false;
        mutable int changes = 0;

    private:
        BathyProcessingState& state_;
    };

    StateRig f(72);
    RecordingSink sink;
    GeneralSettings general{*f.app};
    ChangingVehicle vehicle(*f.state);
    SonarIFDeps deps{sink, *f.app, general, [] { return 0; }};
    deps.pause = {};
    deps.vehicle = &vehicle;
    SonarIF sonar(deps);
    sonar.loadSettings();
    f.state->attachSonar(&sonar);
    f.state->loadSettings();

    vehicle.armed = true;
    ProcessingParameterBlock b = f.state->getProcessingBlock();
    b.MinProcessingRange = 3.0f;
    f.state->setProcessingBlock(b);
    EXPECT_EQ(vehicle.changes, 1);
    EXPECT_EQ(f.state->getProcessingBlock().MinProcessingRange, 7.0f);
    EXPECT_EQ(sonar.getSubsystemConfig(1).DirectPath, f.state->lastDirectPath());
    EXPECT_EQ(f.state->lastDirectPath(), static_cast<int32_t>(std::trunc(7.0 * -1333.3334)));
    f.state->attachSonar(nullptr);
}

}  // namespace
}  // namespace qv::test
