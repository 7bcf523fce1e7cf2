/*
 * Holds up to four immutable message copies behind one mutex and picks the one in force at each
 * read. A store turns the message's wire bytes into a new copy and swaps one pointer under the
 * lock; readers take the shared pointer out and work on it unlocked. Storing demands only the
 * fixed part of the body, so whoever walks the records must first check the copy with
 * validSystemInfoBody. The live path also picks out pending serial records and posts them once the
 * new copy is in place.
 */
#include "display/sysinfo/SystemInfoStore.h"

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/sonar/SonarCommandsAfterChanges.h"
#include "display/store/StorageServices.h"

namespace qv {

namespace {

// A read that would pass the end yields 0 instead of failing, so a zero can also mean a body that
// is too short. The memcpy is needed because wire bytes promise no alignment.
uint32_t u32At(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v = 0;
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

constexpr size_t kSubsystemCountOffset = 12;
constexpr size_t kSerialCountOffset = 16;
constexpr size_t kSerialStateOffset = 12;

// The zeroed body announces no records, so the bytes needed come to 64 + 0 + 0 and the copy passes
// validSystemInfoBody; a walk over its records ends at once.
SystemInfoSnapshot localCopy() {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = SystemInfoMessage;
    h.commandType = CommandReply;
    h.bodySize = SystemInfoCopy::kMinBodySize;
    std::vector<uint8_t> wire(kMessageHeaderSize + SystemInfoCopy::kMinBodySize, 0);
    std::memcpy(wire.data(), &h, sizeof h);
    return std::make_shared<const SystemInfoCopy>(std::move(wire));
}

std::vector<uint8_t> wireOf(const SonarMessage& message) {
    auto bytes = message.wireBytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// The wire must hold at least the message header, since subspan with an offset past the end is
// undefined.
std::span<const uint8_t> SystemInfoCopy::body() const {
    return std::span<const uint8_t>(wire_).subspan(kMessageHeaderSize);
}
uint32_t SystemInfoCopy::sonarType() const { return u32At(body(), 0); }
uint32_t SystemInfoCopy::subsystemCount() const { return u32At(body(), kSubsystemCountOffset); }
uint32_t SystemInfoCopy::serialCount() const { return u32At(body(), kSerialCountOffset); }

std::span<const uint8_t> SystemInfoCopy::subsystemRecord(uint32_t i) const {
    return body().subspan(kMinBodySize + size_t{i} * kSubsystemRecordSize, kSubsystemRecordSize);
}

// Serial records begin after all subsystem records, so their place depends on the first count:
// with two subsystems, serial record 0 starts at 64 + 2 * 792 = 1648 and record 1 at 1712.
std::span<const uint8_t> SystemInfoCopy::serialRecord(uint32_t i) const {
    return body().subspan(kMinBodySize + size_t{subsystemCount()} * kSubsystemRecordSize +
                              size_t{i} * kSerialRecordSize,
                          kSerialRecordSize);
}

bool validSystemInfoBody(std::span<const uint8_t> body) {
    if (body.size() < SystemInfoCopy::kMinBodySize) return false;
    // 64-bit arithmetic: counts from outside cannot wrap the bound.
    uint64_t need = SystemInfoCopy::kMinBodySize +
                    uint64_t{u32At(body, kSubsystemCountOffset)} * SystemInfoCopy::kSubsystemRecordSize +
                    uint64_t{u32At(body, kSerialCountOffset)} * SystemInfoCopy::kSerialRecordSize;
    // Two subsystems and one serial port need 64 + 1584 + 64 = 1712 bytes. Extra bytes at the end
    // are accepted.
    return body.size() >= need;
}

bool isValidSystemInfo(const SonarMessage& m) {
    return m.header.marker == kMessageMarker && m.header.type == SystemInfoMessage &&
           validSystemInfoBody(m.body());
}

SystemInfoStore::SystemInfoStore(SonarCommandsAfterChanges* commands, StorageAccess* storage)
    : commands_(commands), storage_(storage) {}

// The flag turns later calls into no-ops, so the stand-by pointers stay the same once set.
void SystemInfoStore::start() {
    std::lock_guard lock(mutex_);
    if (flags_ & kStarted) return;
    flags_ |= kStarted;
    if (!localA_ && !localB_) {
        localB_ = localCopy();
        localA_ = localCopy();
    }
}

bool SystemInfoStore::liveInForce() const {
    return !storage_ || storage_->getStorageStatus().playbackState == StorageStatus::kPlaybackLive;
}

// Storage state and pointers are read in two steps, so a switch to playback in between gives the
// copy that was in force a moment before.
SystemInfoSnapshot SystemInfoStore::current() const {
    const bool live = liveInForce();  // outside our lock: it takes the storage lock
    std::lock_guard lock(mutex_);
    if (live) return live_ ? live_ : localA_;
    return playback_ ? playback_ : localB_;
}

std::optional<std::pair<SystemInfoSnapshot, std::span<const uint8_t>>>
SystemInfoStore::findSubBottomEntry() const {
    SystemInfoSnapshot copy = current();
    // The stores check only the 64 fixed bytes, so the announced counts must be proven against the
    // body before subsystemRecord slices it.
    if (!copy || !validSystemInfoBody(copy->body())) return std::nullopt;
    for (uint32_t i = 0; i < copy->subsystemCount(); ++i) {
        auto record = copy->subsystemRecord(i);
        if (u32At(record, 0) == 0) return std::make_pair(copy, record);
    }
    return std::nullopt;
}

void SystemInfoStore::storeLive(const SonarMessage& message) {
    if (message.header.marker != kMessageMarker || message.header.type != SystemInfoMessage ||
        message.bodySize() < SystemInfoCopy::kMinBodySize)
        return;
    std::vector<uint8_t> wire = wireOf(message);
    // Pending serial records: marked sent in the copy, then sent once each. Only records the
    // body really holds are touched.
    std::vector<std::vector<uint8_t>> pending;
    std::vector<uint8_t> channels;
    // A body that announces more records than it holds is still stored, but unedited and with
    // nothing sent.
    if (validSystemInfoBody(message.body())) {
        const uint32_t n = u32At(message.body(), kSubsystemCountOffset);
        const uint32_t k = u32At(message.body(), kSerialCountOffset);
        // This offset counts from the start of the wire, hence the message header in the sum,
        // unlike the body offsets used by serialRecord.
        const size_t first = kMessageHeaderSize + SystemInfoCopy::kMinBodySize +
                             size_t{n} * SystemInfoCopy::kSubsystemRecordSize;
        for (uint32_t i = 0; i < k; ++i) {
            const size_t at = first + size_t{i} * SystemInfoCopy::kSerialRecordSize;
            std::span<uint8_t> record(wire.data() + at, SystemInfoCopy::kSerialRecordSize);
            if (static_cast<int32_t>(u32At(record, kSerialStateOffset)) != SystemInfoCopy::kSerialPending)
                continue;
            // The mark is written before the record is copied out, so the posted record carries
            // the sent state too.
            int32_t sent = SystemInfoCopy::kSerialSent;
            std::memcpy(record.data() + kSerialStateOffset, &sent, sizeof sent);
            pending.emplace_back(record.begin(), record.end());
            // Kept index for index with pending, which the posting loop relies on.
            channels.push_back(static_cast<uint8_t>(u32At(record, 0)));
        }
    }
    auto copy = std::make_shared<const SystemInfoCopy>(std::move(wire));
    {
        std::lock_guard lock(mutex_);
        live_ = std::move(copy);
    }
    // Posting waits until the new copy is published and the lock released, so the post neither
    // holds up readers nor runs under this mutex.
    if (commands_) {
        for (size_t i = 0; i < pending.size(); ++i)
            commands_->post(SonarSerialConfigMessage, CommandSet, SubsystemSonarSerial, channels[i], pending[i]);
    }
    // The counters rise after the swap, so a reader that sees a new count finds a copy at least
    // that recent. A clear or a playback store raises changeCount_ alone.
    liveCount_.fetch_add(1);
    changeCount_.fetch_add(1);
}

// Serial records keep the state they were recorded with, pending ones included.
void SystemInfoStore::storePlayback(const SonarMessage& message) {
    if (message.header.marker != kMessageMarker || message.header.type != SystemInfoMessage ||
        message.bodySize() < SystemInfoCopy::kMinBodySize)
        return;
    auto copy = std::make_shared<const SystemInfoCopy>(wireOf(message));
    {
        std::lock_guard lock(mutex_);
        playback_ = std::move(copy);
    }
    changeCount_.fetch_add(1);
}

// With live data in force, current() then falls back to local A. The change is counted even if
// there was no live copy.
void SystemInfoStore::clearLive() {
    {
        std::lock_guard lock(mutex_);
        live_.reset();
    }
    changeCount_.fetch_add(1);
}

void SystemInfoStore::clearPlayback() {
    {
        std::lock_guard lock(mutex_);
        playback_.reset();
    }
    changeCount_.fetch_add(1);
}

void SystemInfoStore::refreshFromSettings() {
    // Subsystem records would be rebuilt only into a local copy with room for them; the
    // copies start() builds hold the fixed part alone.
}

// Unlike current(), this has no stand-by: it is null before the first live store and after a
// clear.
SystemInfoSnapshot SystemInfoStore::live() const {
    std::lock_guard lock(mutex_);
    return live_;
}

SystemInfoSnapshot SystemInfoStore::playback() const {
    std::lock_guard lock(mutex_);
    return playback_;
}

SystemInfoSnapshot SystemInfoStore::local(bool playback) const {
    std::lock_guard lock(mutex_);
    return playback ? localB_ : localA_;
}

}  // namespace qv
