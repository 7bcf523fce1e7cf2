#pragma once
// The bathymetry engine as one object: it owns every part of the engine, starts them in the
// engine's start-up order and stops them in its shutdown order, each thread joined before
// what it uses goes. main() runs the main window between start() and shutdown(); tests build
// the object in-process.

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "common/settings/ProfileFiles.h"
#include "engine/control/ControlDispatcher.h"
#include "engine/core/AngleFinder.h"
#include "engine/core/EngineRecords.h"
#include "engine/core/QueueThread.h"
#include "engine/core/WorkerPool.h"
#include "engine/links/EngineLinks.h"
#include "engine/processing/PingAssembler.h"
#include "engine/sensors/SituationState.h"
#include "engine/window/StatusTick.h"

namespace qv::engine {

class SondrelProgram {
public:
    static constexpr const char* kTitle = "Sondrel";
    static constexpr const char* kRegistryName = "Pelworth_Bathymetric_Processing";
    static constexpr uint32_t kControlQueueCapacity = 64;
    static constexpr uint32_t kStatusQueueCapacity = 32;

    struct Options {
        // Told the name of each shutdown step as it runs ("links", "status", "workers",
        // "assemblers", "situation", "dispatcher", "channel records").
        std::function<void(std::string_view step)> onShutdownStep;
        ControlDispatcher::CalibrationApplier applyCalibration;
        AngleFinderFactory angleFinders;
    };

    explicit SondrelProgram(Options options = {});
    ~SondrelProgram();
    SondrelProgram(const SondrelProgram&) = delete;
    SondrelProgram& operator=(const SondrelProgram&) = delete;

    // Control dispatcher, workers, situation loaded from its settings, status thread, links.
    void start();
    // Links, status thread, workers, assemblers, situation saved, control dispatcher, channel
    // records. Runs once; the destructor runs it when nobody did.
    void shutdown();

    // The engine's settings file: the registry file "Pelworth_Bathymetric_Processing.ini" in the
    // user's configuration folder.
    settings::Profile& profile() { return profile_; }
    EngineRecords& records() { return records_; }
    WorkerPool& workers() { return workers_; }
    QueueThread& controlQueue() { return control_; }
    EngineLinks& links() { return links_; }
    SituationState& situation() { return situation_; }
    PingAssembler& assembler(int worker) { return *assemblers_.at(static_cast<size_t>(worker)); }
    // What the main window's timer runs.
    StatusTick& statusTick() { return statusTick_; }

private:
    // Worker 7: every sensor message goes to the situation.
    class SensorWorker final : public WorkerHandler {
    public:
        explicit SensorWorker(SituationState& situation) : situation_(situation) {}
        int32_t process(SonarMessagePtr& message, int worker) override;

    private:
        SituationState& situation_;
    };

    void step(std::string_view name);

    Options options_;
    settings::Profile profile_{kRegistryName};
    EngineRecords records_;
    WorkerPool workers_{records_};
    QueueThread control_{"dispatcher", kControlQueueCapacity};
    QueueThread status_{"status", kStatusQueueCapacity};
    EngineLinks links_;
    SituationState situation_{links_};
    ControlDispatcher dispatcher_;
    std::array<std::unique_ptr<PingAssembler>, kChannelCount> assemblers_;
    SensorWorker sensors_{situation_};
    StatusTick statusTick_{records_, situation_, links_};
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace qv::engine
