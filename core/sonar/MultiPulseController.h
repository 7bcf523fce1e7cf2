#pragma once
// The multi-pulse sonars calibrate their transmit power against the seafloor: the operator's
// pulse calibration dialogs choose a seafloor region (offset and size), let the sonar
// converge and accept or reject the result. The controller keeps the sonar's 804-byte
// calibration record (the replies to the 1180 query on the commandBus) and sends the
// calibration commands 1180..1186 to the target subsystem.
//
// Threads: process runs on the commandBus worker, the senders on the user-interface thread;
// the record and the region are copied under the controller's lock both ways.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageObserver.h"

namespace qv {

class COkarn2App;
class MessageProcessor;
class SonarCommandsAfterChanges;

class MultiPulseController final : public MessageObserver {
public:
    using Record = std::array<uint8_t, kMultiPulseCalibrationBodySize>;
    static constexpr int32_t kInitialSubsystem = 20;
    static constexpr uint16_t kOffsetsValid = 4;       // the flags word of a record sent here
    static constexpr uint32_t kSeafloorOffsetAt = 420;  // tenths of a millisecond
    static constexpr uint32_t kRegionEndAt = 422;       // tenths of a millisecond
    static constexpr int64_t kRequeryPauseMs = 50;
    enum Command : uint16_t {
        kSetMode = MultiPulseCalibrationFirstCommand,  // 1181
        kAccept,                                       // 1182
        kUse,                                          // 1183
        kCalibratePower,                               // 1184
        kPowerReset,                                   // 1185
        kDone,                                         // 1186
    };

    // Registers itself on the commandBus; leaves it when destroyed. All must outlive it.
    MultiPulseController(MessageProcessor& commandBus, SonarCommandsAfterChanges& commands, const COkarn2App& app);
    ~MultiPulseController() override;
    MultiPulseController(const MultiPulseController&) = delete;
    MultiPulseController& operator=(const MultiPulseController&) = delete;

    // Replies from the sonar's command link: counted; a 1180 reply of a whole record (804
    // bytes or more) becomes the calibration record. Shorter replies change nothing.
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;

    // The 1180 query, a pause of 50 ms of the program clock, then the calibration mode: 3 on
    // the models whose pulse calibration runs in that mode, else 1.
    void requery();
    // A subsystem number from 0 to 249 becomes the target; then requery in any case.
    void selectSubsystem(int32_t subsystem);
    // The offset and the region are given as the pulse calibration dialogs hand them: two-way
    // travel times in milliseconds (2 x metres / water sound speed x 1000), written into the
    // record in tenths.
    // 0 or more: the seafloor offset, then the record goes out. A value that is not a number
    // (or infinite) changes nothing and sends nothing.
    void setSeafloorOffset(float ms);
    // 1 or more: the region size; the record goes out in any case, except for a value that is
    // not a number (or infinite), which changes and sends nothing.
    void setRegionSize(float ms);
    // The record as last received with the region written in and flags exactly 4, as a
    // 1180 set; nothing before an offset or a size was set. The two fields hold tenths in
    // 16 bits: a longer time is sent as the longest they hold (3276.7).
    void sendCalibrationRecord();

    void setCalibrationMode(int32_t mode);      // 1181
    void acceptCalibration();                   // 1182, no body
    void useCalibration(int32_t use);           // 1183: 1 accepted, 0 factory
    void calibratePower(int32_t tenthsPercent); // 1184: 0 resets the power
    void sendPowerReset();                      // 1185 with 0
    void setCalibrationDone(int32_t done);      // 1186

    Record record() const;
    int32_t targetSubsystem() const { return target_.load(); }
    int32_t replyCount() const { return replies_.load(); }
    float seafloorOffset() const;
    float regionSize() const;

private:
    void sendValue(uint16_t type, int32_t value);

    MessageProcessor& bus_;
    SonarCommandsAfterChanges& commands_;
    const COkarn2App& app_;
    std::atomic<int32_t> replies_{0};
    std::atomic<int32_t> target_{kInitialSubsystem};
    mutable std::mutex mutex_;
    Record record_{};        // under mutex_
    float offset_ = -1.0f;   // under mutex_; negative: unset
    float size_ = -1.0f;     // under mutex_; negative: unset
};

}  // namespace qv
