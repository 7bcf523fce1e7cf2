#include "mainframe/DiagnosticText.h"

#include <cstdarg>
#include <cstdio>

namespace qv {

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // Room for 127 characters and the terminator; vsnprintf cuts a longer result instead of
    // overrunning.
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

const char* targetName(SonarTarget target) {
    switch (target) {
        case SonarTarget::SonarElectronics: return "Sonar Electronics";
        case SonarTarget::QuorvaneSidescan: return "Quorvane Sidescan";
        case SonarTarget::TowfishElectronics: break;
    }
    // Reached for TowfishElectronics and for a value outside the enumeration alike, so callers
    // never get a null name.
    return "Towfish Electronics";
}

// Counters show only their last eight decimal digits, which bounds the width of the text:
// 123456789 prints as 23456789.
constexpr uint32_t kCountWrap = 100'000'000;

// The fault flags in the order they claim the free lines (after service flags A).
struct FaultText {
    // A bit number, not a mask; flagsAndFaults shifts 1 by it.
    uint32_t bit;
    const char* text;
};
constexpr FaultText kFaultTexts[] = {
    {0, "No Acquisition Device"},   {6, "Above Minimum Depth"},
    {11, "Electronics Too Hot"},    {12, "SSL Array Wiring Fault"},
    {13, "SSH Array Wiring Fault"}, {9, "Power Amp Fault"},
    {3, "Sonar Record Fault"},      {1, "Sonar Network Error"},
    {5, "No Time Sync"},            {4, "Serial Port Fault"},
    {7, "PPS Fault"},               {8, "Message Time Fault"},
    {10, "CRC Fault"},              {15, "Configuration Error"},
    {14, "No Array Calibration"},   {16, "Network Input Without PPS"},
    {17, "Message Time Mismatch"},  {18, "Network Messages Dropped"},
};

// Indexed directly by temperatureState; entry 0 only keeps states 1 to 5 aligned, since
// flagsAndFaults skips state 0.
constexpr const char* kTemperatureTexts[] = {"",
                                             "Temperature < minimum",
                                             "Temperature < recommended",
                                             "Temperature > recommended",
                                             "Temperature Too High",
                                             "Temperature Fault"};
// Sixteen entries, one for each value of the low four bits of timeStatus, so the masked index in
// readouts cannot leave the table.
constexpr const char* kTimeSources[] = {"None", "CPU",  "Network", "Network", "ZDA",      "RMC", "GGA", "GLL",
                                        "GGK",  "IXSEA", "Phins",  "RKC",     "POS MV", "LNAV UTC", "SBG", "???"};
constexpr const char* kSyncStatus[] = {"Good", "Fair", "Marginal", "Poor", "Unknown", "Unknown", "Unknown", "Failed"};
// States 0 and 2 both have empty text, but serialPorts skips only 0: a port in state 2 shows its
// label with no value.
constexpr const char* kPortStates[] = {"",
                                       "Active",
                                       "",
                                       "Error",
                                       "Inactive (No Data)",
                                       "No Valid Data",
                                       "Too Much Data",
                                       "Parse Errors",
                                       "Configuration Error",
                                       "No Connection",
                                       "Trying to open",
                                       "Open Failed",
                                       "Disabled",
                                       "Timestamp Mismatch",
                                       "Unknown",
                                       "Unknown"};

// Modem status codes 1..7: line 1 and whether the reset can be asked for (also while the
// modem does not answer).
struct ModemStateText {
    const char* text;
    bool resetEnabled;
};
constexpr ModemStateText kModemStates[] = {
    {"Establishing Halvern Serial Connection", false}, {"Problem:  Internal Error", false},
    {"Problem:  Halvern Serial Configuration", false}, {"Problem:  Halvern No Serial Connection", false},
    {"Problem:  Halvern No Status", true},             {"Problem:  Halvern No Connection", true},
    {"Problem:  Halvern Status Timeout", true},
};

void flagsAndFaults(const SonarHealthFields& h, SonarDiagnosticText& t) {
    // flagsB is not tested, so it appears only when one of the other three values is non-zero.
    if (h.flagsA == 0 && h.temperatureState == 0 && h.faultFlags == 0) return;
    // flagsB is the high byte and flagsA the low one: 0x12 and 0x04 with temperature state 4 and
    // fault flags 0x41 print as 1204-04-00000041.
    t.lines[1] = format("Service Flags: %04X-%02X-%08X", static_cast<unsigned>(h.flagsB) * 256 + h.flagsA,
                        static_cast<unsigned>(h.temperatureState), static_cast<unsigned>(h.faultFlags));
    int next = 2;
    if (h.temperatureState >= 1 && h.temperatureState <= 5) t.lines[next++] = kTemperatureTexts[h.temperatureState];
    auto add = [&](const char* text) {
        if (next <= 4) t.lines[static_cast<size_t>(next++)] = text;
    };
    if (h.flagsA & 0x20) add("Sonar Configuration Error");
    if (h.flagsA & 0x04) {
        // The interface card carries the three below it: their bits mean nothing without it.
        add("Interface Card Fault");
    } else {
        if (h.flagsA & 0x08) add("Health Monitor Fault");
        if (h.flagsA & 0x01) add("SB Power Amp 0");
        if (h.flagsA & 0x02) add("SB Power Amp 1");
    }
    for (const FaultText& f : kFaultTexts)
        if (h.faultFlags & (1u << f.bit)) add(f.text);
}

void readouts(const SonarHealthFields& h, bool fahrenheit, SonarDiagnosticText& t) {
    t.lines[20] = "Power (V):";
    t.lines[30] = format("%.1f", h.supplyVoltage / 1000.0);
    t.lines[40] = "Overflow Count:";
    t.lines[50] = format("%ld", static_cast<long>(h.overflowCount % kCountWrap));
    t.lines[41] = "Activity:";
    t.lines[51] = format("%ld", static_cast<long>(h.activityCount % kCountWrap));
    if (fahrenheit) {
        t.lines[21] = "Temperature (F):";
        // The reading is in thousandths of a degree Celsius, so 0.0018 is 9/5 divided by 1000:
        // 25000 becomes 45 + 32 = 77 here and 25.0 in the other branch.
        t.lines[31] = format("%.0f", h.temperature * 0.0018 + 32);
    } else {
        t.lines[21] = "Ambient (C):";
        t.lines[31] = format("%.1f", h.temperature / 1000.0);
    }
    // timeStatus packs three values: bit 7 is the PPS error, bits 4 to 6 the sync status, bits 0
    // to 3 the time source. 0x34 gives no PPS line, "Poor" and "ZDA".
    if (h.timeStatus & 0x80) {
        t.lines[22] = "PPS:";
        t.lines[32] = "Error";
    }
    t.lines[23] = "Time Source:";
    t.lines[33] = kTimeSources[h.timeStatus & 0x0F];
    t.lines[24] = "Sync Status:";
    t.lines[34] = kSyncStatus[(h.timeStatus >> 4) & 0x07];
}

void serialPorts(const SonarHealthFields& h, SonarDiagnosticText& t) {
    constexpr int kLabelLines[] = {25, 26, 27, 45, 46};
    int used = 0;
    for (int port = 0; port < 16 && used < 5; ++port) {
        const uint8_t state = h.portStates[static_cast<size_t>(port)];
        if (state == 0) continue;
        const int label = kLabelLines[used++];
        t.lines[static_cast<size_t>(label)] = format("Port%1d:", port);
        t.lines[static_cast<size_t>(label + 10)] = kPortStates[state];
    }
}

void diagnosticsLink(const SonarDiagnosticInput& in, SonarDiagnosticText& t) {
    // Default-constructed lamps are Off, which is a state of its own; filling first makes each
    // early return below leave them NotShown.
    t.lamps.fill(LampState::NotShown);
    if (!in.traits.diagnosticsLink) return;
    if (!in.remoteDiagnostic) {
        t.lines[5] = "Diagnostic Not Monitored";
        return;
    }
    if (!in.diagnosticsConnected) {
        t.lines[5] = "No Diagnostic Connection";
        return;
    }
    const DiagnosticsFields& d = in.diagnostics;
    if (d.status != 1) {
        t.lines[5] = "Diagnostic Mismatch";
        return;
    }
    t.lines[5] = "Diagnostic Connected";
    t.lines[6] = "Fish Power:";
    switch (d.fishPower) {
        case 1: t.lines[16] = "On"; break;
        case 0: t.lines[16] = "Off"; break;
        case -1: t.lines[16] = "Off - Under Current"; break;
        case -2: t.lines[16] = "Off - Over Current"; break;
        case -3: t.lines[16] = "Off - Over Temperature"; break;
        default: t.lines[16] = "Unknown"; break;
    }
    // Two bits can hold only the four LampState values, so the cast needs no range check. A
    // lampWord of 0x9 (binary 1001) makes lamp 0 On, lamp 1 Blinking and the others Off.
    for (int k = 0; k < kLampCount; ++k) t.lamps[static_cast<size_t>(k)] = static_cast<LampState>((d.lampWord >> (2 * k)) & 3);
    t.lines[28] = "Cable Current (mA):";
    t.lines[38] = format("%ld", static_cast<long>(d.cableCurrent));
    t.lines[48] = "Surface (C):";
    t.lines[58] = format("%ld", static_cast<long>(d.surfaceTemperature));
    t.lines[61] = "Trigger:";
    t.lines[63] = d.trigger == -1 ? "Negative" : d.trigger == 0 ? "Any" : d.trigger == 1 ? "Positive" : "Unknown";
    t.lines[62] = "Supervisor:";
    t.lines[64] = format("%lx", static_cast<unsigned long>(d.supervisor));
}

}  // namespace

// The two specific codes must be tested before the general non-zero case, which would swallow
// them. That case also catches the inputs' initial value of 1. A result of 0 means the host
// answered, so only the socket connection is left to blame.
std::string linkDownHeadline(int32_t pingResult, SonarTarget target) {
    if (pingResult == -10065) return "Problem:  Network Configuration Error";
    if (pingResult == -10060) return std::string("Problem:  Cannot Ping ") + targetName(target);
    if (pingResult != 0) return "Problem:  Network Error";
    return std::string("Problem:  No Socket Connection to ") + targetName(target);
}

std::string linkUpHeadline(SonarTarget target) {
    return std::string("Connection to ") + targetName(target) + " Good";
}

SonarDiagnosticText buildSonarDiagnosticText(const SonarDiagnosticInput& in) {
    SonarDiagnosticText t;
    if (!in.linkUp) {
        t.lines[0] = linkDownHeadline(in.pingResult, in.traits.target);
        t.headlineAlert = true;
    } else {
        t.lines[0] = linkUpHeadline(in.traits.target);
        if (!in.traits.headlineOnly) {
            flagsAndFaults(in.health, t);
            readouts(in.health, in.traits.fahrenheit, t);
            serialPorts(in.health, t);
        }
    }
    // From here on the steps do not depend on the command link: the diagnostics link, gap filler
    // and time status are reported even under a "Problem" headline.
    diagnosticsLink(in, t);
    if (in.gapFillerEnabled) t.lines[7] = "Gap Filler Enabled";
    if (in.detailView) t.lines[60] = "Time Status: " + in.timeStatus;
    return t;
}

HalvernDiagnosticText buildHalvernDiagnosticText(const HalvernDiagnosticInput& in) {
    using Reset = HalvernDiagnosticText::ResetButton;
    HalvernDiagnosticText t;
    const SonarHealthFields& h = in.health;
    if (!in.linkUp) {
        t.lines[0] = linkDownHeadline(in.pingResult, SonarTarget::TowfishElectronics);
        t.line0Red = true;
    } else {
        t.lines[0] = linkUpHeadline(SonarTarget::TowfishElectronics);
        if (h.flagsA != 0 || h.temperatureState != 0 || h.faultFlags != 0) {
            t.lines[20] = "Service Flags:";
            // Pads with spaces where the sonar window pads with zeros: flagsB 0 and flagsA 4 give
            // a first field of three spaces and a 4.
            t.lines[30] = format("%4X-%2X-%8X", static_cast<unsigned>(h.flagsB) * 256 + h.flagsA,
                                 static_cast<unsigned>(h.temperatureState), static_cast<unsigned>(h.faultFlags));
        }
        t.lines[40] = "Overflow Count:";
        t.lines[50] = format("%ld", static_cast<long>(h.overflowCount % kCountWrap));
        t.lines[21] = "Power (V):";
        t.lines[31] = format("%.1f", h.supplyVoltage / 1000.0);
        t.lines[41] = "Activity:";
        t.lines[51] = format("%ld", static_cast<long>(h.activityCount % kCountWrap));
        t.lines[22] = "Ambient (C):";
        t.lines[32] = format("%.1f", h.temperature / 1000.0);
    }

    if (in.port < 1 || in.port > 10) {
        t.reset = Reset::Hidden;
        t.lines[8] = "Halvern Status Not Monitored:";
        return t;
    }
    const ModemLinkFigures& f = in.figures;
    switch (in.modemStatus) {
        case 0: {
            // Either figure alone is enough: a rate of 5200 with an SNR of 9.5 is a problem, while
            // exactly 4000 with 10.0 passes.
            const bool slow = f.uplinkRate < 4000 || f.uplinkSnr < 10.0f;
            t.lines[1] = slow ? "Problem:  Halvern Connection Speed" : "Halvern Connection Good";
            t.line1Red = slow;
            t.reset = Reset::Enabled;
            t.lines[26] = "Uplink SNR:";
            t.lines[36] = format("%.2f", static_cast<double>(f.uplinkSnr));
            t.lines[27] = "Uplink Attn:";
            t.lines[37] = format("%.2f", static_cast<double>(f.uplinkAttenuation));
            t.lines[28] = "Uplink Rate:";
            t.lines[38] = format("%ld", static_cast<long>(f.uplinkRate));
            t.lines[46] = "Downlink SNR:";
            t.lines[56] = format("%.2f", static_cast<double>(f.downlinkSnr));
            t.lines[47] = "Downlink Attn:";
            t.lines[57] = format("%.2f", static_cast<double>(f.downlinkAttenuation));
            t.lines[48] = "Downlink Rate:";
            t.lines[58] = format("%ld", static_cast<long>(f.downlinkRate));
            break;
        }
        default:
            if (in.modemStatus >= 1 && in.modemStatus <= 7) {
                const ModemStateText& row = kModemStates[in.modemStatus - 1];
                t.lines[1] = row.text;
                t.reset = row.resetEnabled ? Reset::Enabled : Reset::Disabled;
                // Code 1 is a connection still being set up, not a problem, so it stays in the
                // normal colour.
                t.line1Red = in.modemStatus >= 2;
            }
            break;
    }
    t.lines[8] = "Halvern COM Port:";
    t.lines[18] = format("%ld", static_cast<long>(in.port));
    return t;
}

}  // namespace qv
