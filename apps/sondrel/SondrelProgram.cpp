/*
 * Wires the engine's parts together and runs their life cycle. Links feed the workers and the
 * control queue; channel workers run the assemblers, and the navigation worker updates the
 * situation. Consumers therefore start before the links and stop after them.
 */
#include "apps/sondrel/SondrelProgram.h"

#include "engine/links/EngineLinkSettings.h"

namespace qv::engine {

SondrelProgram::SondrelProgram(Options options)
    : options_(std::move(options)), dispatcher_(records_, situation_, options_.applyCalibration) {
    for (int k = 0; k < kChannelCount; ++k) {
        assemblers_[static_cast<size_t>(k)] =
            std::make_unique<PingAssembler>(k, records_, workers_, situation_, links_, options_.angleFinders);
    }
}

SondrelProgram::~SondrelProgram() { shutdown(); }

int32_t SondrelProgram::SensorWorker::process(SonarMessagePtr& message, int) {
    situation_.processSensorMessage(message.get());
    return -1;  // the worker frees every sensor message
}

void SondrelProgram::start() {
    // A second call would start threads that are already running.
    if (started_) return;
    started_ = true;
    control_.start([this](SonarMessagePtr message, uint32_t) { dispatcher_.dispatch(*message); });
    std::array<WorkerHandler*, kWorkerCount> handlers{};
    for (int k = 0; k < kChannelCount; ++k) handlers[static_cast<size_t>(k)] = assemblers_[static_cast<size_t>(k)].get();
    handlers[kNavigationWorker] = &sensors_;
    workers_.start(handlers);
    situation_.loadSettings(profile_);
    status_.start([](SonarMessagePtr, uint32_t) {});  // nothing in this system posts status work
    // Last, because messages can arrive from here on and need running workers and a running
    // dispatcher.
    links_.start(loadEngineLinkSettings(profile_), workers_, control_);
}

void SondrelProgram::step(std::string_view name) {
    if (options_.onShutdownStep) options_.onShutdownStep(name);
}

void SondrelProgram::shutdown() {
    if (stopped_) return;
    stopped_ = true;
    step("links");
    links_.stop();
    step("status");
    status_.stop();
    step("workers");
    workers_.stop();
    step("assemblers");
    // Safe to order only after workers_.stop(), since the workers call into these assemblers.
    for (auto& a : assemblers_) a->reset();
    step("situation");
    // Without start() no settings were loaded, and saving would overwrite the file with initial
    // values.
    if (started_) situation_.saveSettings(profile_);
    step("dispatcher");
    control_.stop();
    step("channel records");
    records_.freeChannelRecords();
}

}  // namespace qv::engine
