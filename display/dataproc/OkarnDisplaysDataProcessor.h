#pragma once
// The observer on the sonarInputBus that turns the raw stream into what the displays,
// printers, image capture and recorders use. For every sonar data message it finds the
// display channels that show its subsystem and channel: side-scan sides go to the pairer
// (which has each completed pair processed and re-posts both sides on the displayBus),
// single-channel traces are processed and passed on. Element data of interferometric sonars
// is passed on and combined into motion-tolerant side-scan pairs for the display channels
// of subsystem 70; BathymetryMessages go to the bathymetry processor; system information to
// the system information store. Every other message is passed on unchanged, so the
// displayBus sees the whole stream.
//
// It is the sonarInputBus's taker: it runs once every other observer's third pass is done
// (after the navigation merge filled the ping headers) and has no thread of its own. The bus
// hands it each message, which goes on to the displayBus itself, without a copy; only a
// message that goes on twice (two display channels showing one sonar channel) is copied for
// all but its last way. Called as a plain observer (postProcess, a view the caller keeps) it
// passes copies on. A message the displayBus refuses is freed here.
//
// Malformed messages are dropped and counted: a data message without its full 240-byte
// header, a BathymetryMessage whose head or soundings do not fit its body.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/bus/MessageObserver.h"
#include "core/topside/TopsideInterfaces.h"
#include "display/dataproc/DataProcessorServices.h"
#include "display/dataproc/ElementCombiner.h"
#include "display/dataproc/OkarnBathyProcessor.h"
#include "display/kernels/BottomTracker.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/processing/SideScanPairer.h"
#include "display/store/DisplaySettings.h"

namespace qv {

class OkarnDisplaysDataProcessor final : public MessageObserver, public topside::MotionTolerantSource {
public:
    static constexpr int kChannels = DisplaySettings::kChannelCount;
    static constexpr uint8_t kNoBathymetry = 255;

    // Publishes the motion-tolerant pair for the application's bathymetry frequency and
    // registers on the sonarInputBus when one is given.
    explicit OkarnDisplaysDataProcessor(const DataProcessorServices& services);
    // Unregisters from the sonarInputBus (which must still exist) and passes on held sides.
    ~OkarnDisplaysDataProcessor() override;

    void postProcess(const SonarMessage* message, int32_t source, int32_t extra) override;
    void takeOver(SonarMessagePtr message, int32_t source, int32_t extra) override;
    // The sonarInputBus ends: a side still waiting for its partner goes on alone while the
    // displayBus still takes it (at the exit it stops after the sonarInputBus).
    void stop() override;

    // The motion-tolerant subsystem (70..72, 255 without bathymetry) and the side-scan
    // subsystem it stands for; any thread (the topside data processor reads them).
    uint8_t motionTolerantSubsystem() const override { return motionTolerant_.load(); }
    uint8_t replacedSideScanSubsystem() const override { return replacedSideScan_.load(); }
    uint64_t droppedCount() const { return dropped_.load(); }
    OkarnBathyProcessor& bathyProcessor() { return bathy_; }
    const SideScanPairer& pairer() const { return pairer_; }
    // The program's one bottom tracker: every side-scan display channel's tracks, fused.
    const display::BottomTracker& bottomTracker() const { return bottomTracker_; }
    DisplayChannelProcessor& channel(int d) { return *channels_[static_cast<size_t>(DisplaySettings::channelIndex(d))]; }

    // Messages that went on to the displayBus as the bus handed them over, without a copy.
    uint64_t passedWithoutCopy() const { return passedWithoutCopy_.load(); }

private:
    // The message being routed: the view every step reads, and the message itself when the
    // bus handed it over. take() gives what goes on: the message itself, once (after which
    // the view must not be read: the displayBus may already have freed it), else a copy.
    class Passing {
    public:
        Passing(const SonarMessage& view, SonarMessagePtr owned) : view_(view), owned_(std::move(owned)) {}
        const SonarMessage& view() const { return view_; }
        bool owned() const { return owned_ != nullptr; }
        SonarMessagePtr take() { return owned_ ? std::move(owned_) : copyMessage(view_); }

    private:
        const SonarMessage& view_;
        SonarMessagePtr owned_;
    };

    // What goes on of the message: Passing::take, counted.
    SonarMessagePtr pass(Passing& message);
    void route(Passing& message, int32_t source, int32_t extra);
    // The message on the displayBus with the same source and argument.
    void forward(Passing& message, int32_t source, int32_t extra);
    void routeSonarData(Passing& message, int32_t source, int32_t extra);
    void processSingle(int d, SonarMessagePtr message, int32_t source);
    void handleElements(Passing& message, int32_t source, int32_t extra);
    void handleBathymetry(Passing& message, int32_t source, int32_t extra);
    void handleSystemInfo(Passing& message, int32_t source, int32_t extra);
    void publish(uint8_t motionTolerant);
    void drop() { dropped_.fetch_add(1); }

    DataProcessorServices services_;
    // Before the channels that use it.
    display::BottomTracker bottomTracker_;
    std::array<std::unique_ptr<DisplayChannelProcessor>, kChannels> channels_;
    OkarnBathyProcessor bathy_;
    SideScanPairer pairer_;
    ElementCombiner elements_;
    std::atomic<uint8_t> motionTolerant_{kNoBathymetry};
    std::atomic<uint8_t> replacedSideScan_{0};
    uint8_t lastPublished_ = kNoBathymetry;
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> passedWithoutCopy_{0};
};


}  // namespace qv
