#pragma once
// The texts of the two diagnostic windows, built from copies of what they watch: the sonar
// diagnostic window's 65 lines and nine lamp states, and the tow-link (Halvern) window's 60
// lines with its reset button. The windows place and paint the lines; nothing here draws.

#include <array>
#include <cstdint>
#include <string>

#include "core/app/FrameTraits.h"
#include "mainframe/SonarHealthFields.h"
#include "navigation/sensors/ModemScreenParser.h"

namespace qv {

// The headline of a window while the sonar command link is down, by the stored ping result
// (0 answered, -10060 timed out, -10065 unreachable, anything else an error).
std::string linkDownHeadline(int32_t pingResult, SonarTarget target);
std::string linkUpHeadline(SonarTarget target);

// The fields of the towfish diagnostics link's 64-byte status block that the window reads.
struct DiagnosticsFields {
    int32_t status = 0;          // 1: the block is valid
    int32_t fishPower = 0;       // 1 on, 0 off, -1 under current, -2 over current, -3 over temperature
    int32_t cableCurrent = 0;    // mA
    int32_t surfaceTemperature = 0;
    uint32_t lampWord = 0;       // lamp k in bits 2k..2k+1
    int32_t trigger = 0;         // -1 negative, 0 any, 1 positive
    uint32_t supervisor = 0;
    bool operator==(const DiagnosticsFields&) const = default;

    template <class Block>
    static DiagnosticsFields decode(const Block& b) {
        auto u32 = [&b](size_t at) {
            return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                   static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
        };
        DiagnosticsFields f;
        f.status = static_cast<int32_t>(u32(0));
        f.fishPower = static_cast<int32_t>(u32(4));
        f.cableCurrent = static_cast<int32_t>(u32(8));
        f.surfaceTemperature = static_cast<int32_t>(u32(12));
        f.lampWord = u32(16);
        f.trigger = static_cast<int32_t>(u32(20));
        f.supervisor = u32(24);
        return f;
    }
};

inline constexpr int kLampCount = 9;
enum class LampState : uint8_t { Off = 0, On = 1, Blinking = 2, NotShown = 3 };

struct SonarDiagnosticInput {
    HealthTraits traits;
    bool linkUp = false;
    int32_t pingResult = 1;
    SonarHealthFields health;
    bool remoteDiagnostic = false;
    bool diagnosticsConnected = false;
    DiagnosticsFields diagnostics;
    bool gapFillerEnabled = false;
    bool detailView = false;
    std::string timeStatus;
};

struct SonarDiagnosticText {
    static constexpr int kLines = 65;
    std::array<std::string, kLines> lines;
    std::array<LampState, kLampCount> lamps{};
    bool headlineAlert = false;
};

SonarDiagnosticText buildSonarDiagnosticText(const SonarDiagnosticInput& in);

struct HalvernDiagnosticInput {
    bool linkUp = false;
    int32_t pingResult = 1;
    SonarHealthFields health;
    int port = 0;  // "HalvernPort"
    int modemStatus = 2;
    ModemLinkFigures figures;
};

struct HalvernDiagnosticText {
    static constexpr int kLines = 60;
    // Shown: shown, its enabled state left as it was.
    enum class ResetButton : uint8_t { Hidden, Enabled, Disabled, Shown };
    std::array<std::string, kLines> lines;
    bool line0Red = false;
    bool line1Red = false;
    ResetButton reset = ResetButton::Shown;
};

HalvernDiagnosticText buildHalvernDiagnosticText(const HalvernDiagnosticInput& in);

}  // namespace qv
