#pragma once
// Collects the element messages of one interferometric ping (one message per receive element,
// port elements even, starboard odd) into complete pings. Worker 0's assembler stamps sound
// speed, attitude and altitude into every element header, detects the altitude, reports it
// (BathyAltitudeMessage 3003), checks the age of the sensor data and hands the complete ping
// to the angle workers 1..6 in turn; each angle worker assembles the ping again in its own
// assembler and runs the angle estimation on it. Each assembler is used by its worker's
// thread alone.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/SonarMessage.h"
#include "engine/core/AngleFinder.h"
#include "engine/core/EngineOutput.h"
#include "engine/core/EngineRecords.h"
#include "engine/core/WorkerHandler.h"
#include "engine/core/WorkerPool.h"
#include "engine/processing/AltitudeFinder.h"
#include "engine/sensors/SituationState.h"

namespace qv::engine {

class PingAssembler final : public WorkerHandler {
public:
    static constexpr int kSlots = 16;
    static constexpr int kUncheckedPings = 25;  // pings after start or reset not age-checked

    // Results of process() besides 0 (the assembler took the message).
    enum Result {
        RejectedDisabled = -1,  // no message, worker above 6, no parameters or processing off
        RejectedType = -2,
        RejectedShort = -3,
        RejectedElement = -4,
        RejectedSubsystem = -5,
    };

    PingAssembler(int index, EngineRecords& records, WorkerPool& workers, SituationState& situation,
                  EngineOutput& output, AngleFinderFactory angleFinders = {});
    ~PingAssembler() override;

    int32_t process(SonarMessagePtr& message, int worker) override;
    // Frees every stored element message and clears the assembly.
    void reset();
    // Passes the stored element messages, port first, to worker k's queue and clears the
    // assembly.
    void handOff(int worker);

    int index() const { return index_; }
    int nextAngleWorker() const { return nextAngleWorker_; }
    float lastGoodAltitude() const { return lastGoodAltitude_; }
    int32_t messageCount() const { return messageCount_; }
    const AltitudeFinder* altitudeFinder() const { return altitudeFinder_.get(); }

private:
    int32_t reject(int32_t result, bool counted);
    void takeParameters();
    void completeOnWorker0(const SonarMessage& completing);
    void completeOnAngleWorker();
    std::span<const SonarMessage* const> side(int s);
    template <class Fn>
    void forEachElement(Fn&& fn);

    const int index_;
    EngineRecords& records_;
    WorkerPool& workers_;
    SituationState& situation_;
    EngineOutput& output_;
    AngleFinderFactory angleFinders_;

    std::array<SonarMessagePtr, kSlots> port_;
    std::array<SonarMessagePtr, kSlots> starboard_;
    std::array<const SonarMessage*, kSlots> portView_{};
    std::array<const SonarMessage*, kSlots> starboardView_{};
    ProcessingParameterBlock parameters_{};  // the copy the ping in assembly works with
    uint32_t pingNumber_ = 0;
    uint32_t messageSize_ = 0;
    int32_t messageCount_ = 0;
    float lastGoodAltitude_ = 0.0f;
    int nextAngleWorker_ = 1;
    std::unique_ptr<AltitudeFinder> altitudeFinder_;
    std::unique_ptr<AngleFinder> angleFinder_;
};

}  // namespace qv::engine
