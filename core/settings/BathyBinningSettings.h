#pragma once
// The "BathyBinning" settings section: how soundings are binned and which gates apply.
// Every change on a system with bathymetry is also sent out on the command bus as a
// BathyBinningSettingsMessage (type 7003), which the topside peers and the engine take.
// All fields are atomic: the record is read from every thread without a lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "common/messages/MessageTypes.h"
#include "core/config/Subsystem.h"

namespace qv {

class COkarn2App;
class MessageProcessor;

// Body of the BathyBinningSettingsMessage (type 7003), little-endian like every message.
struct BathyBinningSettingsBody {
    uint32_t zero;
    int32_t binningMethod;
    int32_t binsPerSide;
    float distanceBinSize;
    float swathWidth;
    float angleBinSize;
    float maxRangeDisplay;
    float swathLimitPort, swathLimitStbd;
    float angleLimitPort, angleLimitStbd;
    float maxSwathGate;
    int32_t EnableMaxSwathGate;
    int32_t WaterColumnFilter;
    uint8_t spare[8];
};
static_assert(sizeof(BathyBinningSettingsBody) == kBathyBinningSettingsBodySize);
static_assert(offsetof(BathyBinningSettingsBody, distanceBinSize) == 12);
static_assert(offsetof(BathyBinningSettingsBody, maxRangeDisplay) == 24);
static_assert(offsetof(BathyBinningSettingsBody, maxSwathGate) == 44);
static_assert(offsetof(BathyBinningSettingsBody, WaterColumnFilter) == 52);

class BathyBinningSettings final : public config::Subsystem {
public:
    static constexpr const char* kSection = "BathyBinning";
    static constexpr uint32_t kBodySize = kBathyBinningSettingsBodySize;
    static constexpr int32_t kBinsPerSide = 400;
    static constexpr uint32_t kStarted = 1, kLoaded = 2;  // flags

    // The application gives the system type and the settings profile; it must outlive the
    // record.
    explicit BathyBinningSettings(const COkarn2App& app) : app_(app) {}
    BathyBinningSettings(const BathyBinningSettings&) = delete;
    BathyBinningSettings& operator=(const BathyBinningSettings&) = delete;

    // Once: loads unless already loaded.
    void start() override;
    void loadSettings() override;
    void saveSettings() override;
    // Raises changeCount and, when the running system type has bathymetry, sends.
    void markChanged();
    // Builds the 80-byte message and posts it on the command bus as the program's own
    // (source 3); returns whether it was queued (a message not queued is freed here).
    bool send();
    // Takes the binning fields out of a received message body (same offsets as sent), each
    // under the same rule as when loaded, and raises changeCount. A body too short to hold
    // them changes nothing and returns false.
    bool setFromMessage(std::span<const uint8_t> body);


    // The body of the 7003 message.
    BathyBinningSettingsBody messageBody() const;

    // The bus send posts on: the program's commandBus, set by the wiring. Not owned; it
    // must outlive its use here. Null: send posts nowhere.
    void setCommandBus(MessageProcessor* bus);
    // The full swath width of the bathymetry parameters, from which loading takes the swath
    // limits; unset, the limits stay as they are until the bathymetry interface writes them.
    void setSwathWidthSource(std::function<float()> source);

    std::atomic<int32_t> binningMethod{0};  // 1 distance binning, 2 angle binning
    std::atomic<uint8_t> AutoDistanceBinningDepth{0};
    std::atomic<float> distanceBinSize{0};  // metres
    std::atomic<float> swathWidth{0};       // distanceBinSize x 400 x 2
    std::atomic<float> angleBinSize{0};     // degrees
    std::atomic<float> maxRangeDisplay{0};
    std::atomic<float> swathLimitPort{0}, swathLimitStbd{0};  // across-track metres
    std::atomic<float> angleLimitPort{0}, angleLimitStbd{0};  // degrees
    std::atomic<float> maxSwathGate{0};
    std::atomic<int32_t> EnableMaxSwathGate{0};
    std::atomic<int32_t> WaterColumnFilter{0};
    std::atomic<int32_t> changeCount{0};
    std::atomic<uint32_t> flags{0};

private:
    const COkarn2App& app_;
    std::atomic<MessageProcessor*> commandBus_{nullptr};
    std::function<float()> swathWidthSource_;  // set by the wiring before start
};


}  // namespace qv
