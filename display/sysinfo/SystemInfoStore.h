#pragma once
// The sonar's description of itself (SystemInfoMessage, type 182): its sonar type, one record
// per sonar subsystem and one per sonar-side serial port. The store keeps the latest copy from
// the live sonar, the copy read from a played-back file and two locally built stand-by copies,
// and tells which copy is in force.
//
// Threads: copies are stored on the sonarInputBus worker and cleared by the link threads while
// the recording worker and the display read them. Every copy is an immutable shared snapshot:
// a reader keeps the copy it was given however long it likes, and a store or clear only
// replaces the store's own pointer under its lock.
//
// Body layout (little-endian): 0 sonar type, 12 subsystem record count n, 16 serial record
// count k; at 64 the n subsystem records of 792 bytes (subsystem number, enabled), then the k
// serial records of 64 bytes (serial channel, ..., state at 12; 1 = pending).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/sonarif/SonarIF.h"

namespace qv {

class SonarCommandsAfterChanges;
class StorageAccess;

// One stored SystemInfoMessage: header and body as received, never changed once made.
class SystemInfoCopy {
public:
    static constexpr uint32_t kMinBodySize = 64;
    static constexpr uint32_t kSubsystemRecordSize = kSystemInfoLongRecordSize;
    static constexpr uint32_t kSerialRecordSize = kSystemInfoShortRecordSize;
    static constexpr int32_t kSerialPending = 1;
    static constexpr int32_t kSerialSent = 3;

    explicit SystemInfoCopy(std::vector<uint8_t> wire) : wire_(std::move(wire)) {}

    std::span<const uint8_t> wire() const { return wire_; }
    std::span<const uint8_t> body() const;
    uint32_t sonarType() const;
    uint32_t subsystemCount() const;
    uint32_t serialCount() const;
    // Record i (the caller keeps i below the count of a valid body).
    std::span<const uint8_t> subsystemRecord(uint32_t i) const;
    std::span<const uint8_t> serialRecord(uint32_t i) const;

private:
    std::vector<uint8_t> wire_;
};
using SystemInfoSnapshot = std::shared_ptr<const SystemInfoCopy>;

// Whether a body holds its fixed part and every record it announces.
bool validSystemInfoBody(std::span<const uint8_t> body);
// A type-182 message with the marker and a valid body.
bool isValidSystemInfo(const SonarMessage& message);

class SystemInfoStore final : public LocalSystemInfoRefresh {
public:
    static constexpr uint32_t kStarted = 1;

    // commands: where the live sonar's pending serial-port records go back to (the network
    // manager); storage: the recording state that tells live data from playback. Either may
    // be null (no serial commands; live data always in force).
    SystemInfoStore(SonarCommandsAfterChanges* commands, StorageAccess* storage);
    // Where the pending serial records go when the facade is made after the store (the
    // program's order); before any live message arrives.
    void setCommands(SonarCommandsAfterChanges* commands) { commands_ = commands; }

    // Once: builds the two local stand-by copies (80 bytes, empty body of 64 bytes).
    void start();

    // The copy in force: while live data is in force the live copy, else local A; during
    // playback the played-back copy, else local B. Null before start with nothing stored.
    SystemInfoSnapshot current() const;
    // The first subsystem record of the copy in force whose subsystem number is 0, with the
    // copy that holds it (so the span stays valid while the caller keeps the snapshot).
    std::optional<std::pair<SystemInfoSnapshot, std::span<const uint8_t>>> findSubBottomEntry() const;

    // A live message from the sonar: replaces the live copy and sends every pending serial
    // record back to the sonar once (the stored copy then marks it sent). Invalid messages
    // are ignored.
    void storeLive(const SonarMessage& message);
    // A message read from a played-back file: replaces the playback copy only; nothing goes
    // to the live sonar.
    void storePlayback(const SonarMessage& message);
    void clearLive();
    void clearPlayback();

    // The local copies built by start() have no room for subsystem records, so there is
    // nothing to rebuild from the settings.
    void refreshFromSettings() override;

    SystemInfoSnapshot live() const;
    SystemInfoSnapshot playback() const;
    // The stand-by copy that takes the place of the live (false) or the played-back (true)
    // copy while that one is missing: local A resp. local B. Null before start.
    SystemInfoSnapshot local(bool playback) const;
    int32_t changeCount() const { return changeCount_.load(); }
    int32_t liveCount() const { return liveCount_.load(); }

private:
    bool liveInForce() const;

    SonarCommandsAfterChanges* commands_;
    StorageAccess* storage_;
    mutable std::mutex mutex_;
    SystemInfoSnapshot live_, playback_, localA_, localB_;
    uint32_t flags_ = 0;
    std::atomic<int32_t> changeCount_{0};
    std::atomic<int32_t> liveCount_{0};
};

}  // namespace qv
