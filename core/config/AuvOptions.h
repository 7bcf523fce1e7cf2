#pragma once
// The AUV option file: a read-only INI file beside the program that overrides what the
// configuration says about recording, bathymetry and the pinging of the four sonar slots.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qv::config {

enum class AuvOptionKind { Int, Float };
// When the option takes effect.
enum class AuvOptionWhen { StartUp, AfterEachLoad };

struct AuvOptionRule {
    std::string_view section;
    std::string_view key;
    AuvOptionKind kind;
    float defaultValue;
    AuvOptionWhen when;
};

// Every option the file may hold, with its default.
std::span<const AuvOptionRule> auvOptionRules();

// Sections of the side-scan slots 1..3, with the ping-flag bit each one drives.
inline constexpr std::array<std::string_view, 3> kAuvSideScanSections = {
    "SIDESCAN_LOW", "SIDESCAN_HIGH", "SIDESCAN_VERY_HIGH"};

// The parts of one slot's sonar configuration the options change.
struct AuvSlotSettings {
    int32_t rangeOrRate = 0;  // 0 ping-rate mode, 1 range mode
    float pingRate = 0.0f;    // the rate, or the range in range mode
    std::array<float, 2> pulsePower{};
};

// The sonar and bathymetry side as the AUV options see it. SonarIF and the bathymetry
// interface implement it in the program wiring.
class AuvTargets {
public:
    virtual ~AuvTargets() = default;
    // Switches the bathymetry processing off (the processing block's mode 0) in one step, and
    // with alsoSaved the saved mode the processing switch brings back too; every other field
    // stays as it is, also one that another writer changes meanwhile.
    virtual void switchProcessingOff(bool alsoSaved) = 0;
    virtual AuvSlotSettings slot(int index) const = 0;
    virtual void setSlot(int index, const AuvSlotSettings& settings) = 0;
    // Switches the ping flag of a side-scan frequency on (bit 0 low, 1 high, 2 very high): the
    // display layouts follow it.
    virtual void startPinging(int flagBit) = 0;
};

}  // namespace qv::config
