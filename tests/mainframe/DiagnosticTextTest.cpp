// The diagnostic windows' texts: the link-down headlines by ping result and target, the sonar
// window's flags, faults, readouts, ports and diagnostics link, and the tow-link window's modem
// states and reset button.
#include "mainframe/DiagnosticText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DiagnosticText, LinkDownHeadlineByPingResultAndTarget) {
    struct Case {
        int32_t ping;
        SonarTarget target;
        const char* text;
    };
    const Case cases[] = {
        {-10065, SonarTarget::TowfishElectronics, "Problem:  Network Configuration Error"},
        {-10060, SonarTarget::SonarElectronics, "Problem:  Cannot Ping Sonar Electronics"},
        {-10060, SonarTarget::QuorvaneSidescan, "Problem:  Cannot Ping Quorvane Sidescan"},
        {-10060, SonarTarget::TowfishElectronics, "Problem:  Cannot Ping Towfish Electronics"},
        {0, SonarTarget::SonarElectronics, "Problem:  No Socket Connection to Sonar Electronics"},
        {0, SonarTarget::TowfishElectronics, "Problem:  No Socket Connection to Towfish Electronics"},
        {-1, SonarTarget::TowfishElectronics, "Problem:  Network Error"},
        {1, SonarTarget::TowfishElectronics, "Problem:  Network Error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linkDownHeadline(c.ping, c.target), c.text);
        SonarDiagnosticInput in;
        in.traits.target = c.target;
        in.pingResult = c.ping;
        const SonarDiagnosticText t = buildSonarDiagnosticText(in);
        EXPECT_EQ(t.lines[0], c.text);
        EXPECT_TRUE(t.headlineAlert);
    }
}

// GoogleTest builds a new fixture for each test, so changes to the input never carry over between
// tests. Within one test they do: build() reads the input as it stands, and a field set earlier
// stays set until it is overwritten or the health block is cleared.
class SonarTextTest : public ::testing::Test {
protected:
    SonarTextTest() {
        in.traits = frameTraits(SystemType{75}).health;
        in.linkUp = true;
    }
    SonarDiagnosticText build() const { return buildSonarDiagnosticText(in); }
    SonarDiagnosticInput in;
};

TEST_F(SonarTextTest, LinkDownShowsNoReadoutsFromTheStaleBlock) {
    in.linkUp = false;
    in.health.faultFlags = 1;
    in.health.portStates[0] = 1;
    in.gapFillerEnabled = true;
    const SonarDiagnosticText t = build();
    for (int i = 1; i < SonarDiagnosticText::kLines; ++i)
        if (i != 5 && i != 7) {
            EXPECT_EQ(t.lines[static_cast<size_t>(i)], "") << i;
        }
    EXPECT_EQ(t.lines[5], "Diagnostic Not Monitored");
    EXPECT_EQ(t.lines[7], "Gap Filler Enabled");
}

TEST_F(SonarTextTest, FlagsAndFaultsClaimLinesTwoToFour) {
    in.health.flagsB = 7;
    SonarDiagnosticText t = build();
    EXPECT_EQ(t.lines[0], "Connection to Towfish Electronics Good");
    EXPECT_EQ(t.lines[1], "") << "flags B alone shows no Service Flags line";

    // A temperature text and four faults: the temperature and the first two faults in order.
    in.health.temperatureState = 4;
    in.health.faultFlags = (1u << 0) | (1u << 6) | (1u << 11) | (1u << 18);
    t = build();
    EXPECT_EQ(t.lines[1], "Service Flags: 0700-04-00040841");
    EXPECT_EQ(t.lines[2], "Temperature Too High");
    EXPECT_EQ(t.lines[3], "No Acquisition Device");
    EXPECT_EQ(t.lines[4], "Above Minimum Depth");
    EXPECT_EQ(t.lines[5], "Diagnostic Not Monitored");

    // The interface card fault hides the three flags-A faults below it.
    in.health = {};
    in.health.flagsA = 0x04 | 0x08 | 0x01 | 0x02;
    in.health.faultFlags = 1u << 10;
    t = build();
    EXPECT_EQ(t.lines[2], "Interface Card Fault");
    EXPECT_EQ(t.lines[3], "CRC Fault");
    EXPECT_EQ(t.lines[4], "");
    in.health.flagsA = 0x20 | 0x08 | 0x02;
    t = build();
    EXPECT_EQ(t.lines[2], "Sonar Configuration Error");
    EXPECT_EQ(t.lines[3], "Health Monitor Fault");
    EXPECT_EQ(t.lines[4], "SB Power Amp 1");
}

TEST_F(SonarTextTest, ReadoutsWrapAndPortsListFiveZeroBased) {
    // Counts are shown modulo 100,000,000, which keeps them to eight digits: 100,000,000 reads 0
    // and 312,345,678 reads 12345678.
    in.health.overflowCount = 100'000'000;
    in.health.activityCount = 312'345'678;
    // Voltage and temperature come in thousandths and are shown to one decimal, so 23960 becomes
    // 23.96 and rounds to 24.0.
    in.health.supplyVoltage = 23960;
    in.health.temperature = 41500;
    in.health.timeStatus = 0x80 | 0x30 | 12;
    // A port is listed when its state is not zero, under its index in this array. Indexes 1, 3, 4,
    // 6 and 7 take the five places; 8 and 15 are also set but get none.
    const uint8_t states[16] = {0, 1, 0, 9, 12, 0, 3, 13, 4, 0, 0, 0, 0, 0, 0, 5};
    for (size_t p = 0; p < 16; ++p) in.health.portStates[p] = states[p];
    SonarDiagnosticText t = build();
    EXPECT_EQ(t.lines[50], "0");
    EXPECT_EQ(t.lines[51], "12345678");
    EXPECT_EQ(t.lines[30], "24.0");
    EXPECT_EQ(t.lines[21], "Ambient (C):");
    EXPECT_EQ(t.lines[31], "41.5");
    EXPECT_EQ(t.lines[32], "Error");
    EXPECT_EQ(t.lines[33], "POS MV");
    EXPECT_EQ(t.lines[34], "Poor");
    // Each port's state text stands ten lines after its label: label 25 goes with text 35, label
    // 46 with text 56.
    const std::pair<int, const char*> ports[] = {{25, "Port1:"}, {26, "Port3:"}, {27, "Port4:"}, {45, "Port6:"}, {46, "Port7:"}};
    for (auto [line, label] : ports) EXPECT_EQ(t.lines[static_cast<size_t>(line)], label);
    EXPECT_EQ(t.lines[35], "Active");
    EXPECT_EQ(t.lines[36], "No Connection");
    EXPECT_EQ(t.lines[37], "Disabled");
    EXPECT_EQ(t.lines[55], "Error");
    EXPECT_EQ(t.lines[56], "Timestamp Mismatch");
    for (const std::string& line : t.lines) EXPECT_EQ(line.find("Port8"), std::string::npos) << "no sixth port";

    // The same readings under other traits: 41.5 C is 106.7 F, shown as the whole number 107.
    in.traits = frameTraits(SystemType{18}).health;
    t = build();
    EXPECT_EQ(t.lines[21], "Temperature (F):");
    EXPECT_EQ(t.lines[31], "107");
    in.traits = frameTraits(SystemType{64}).health;
    t = build();
    EXPECT_EQ(t.lines[0], "Connection to Quorvane Sidescan Good");
    EXPECT_EQ(t.lines[30], "") << "headline only";
}

TEST_F(SonarTextTest, DiagnosticsLinkStatesAndLamps) {
    in.remoteDiagnostic = true;
    EXPECT_EQ(build().lines[5], "No Diagnostic Connection");
    // A connection alone is not enough: with the default diagnostics block the link reads as a
    // mismatch and the lamps stay unshown.
    in.diagnosticsConnected = true;
    EXPECT_EQ(build().lines[5], "Diagnostic Mismatch");
    EXPECT_EQ(build().lamps[0], LampState::NotShown);
    in.diagnostics.status = 1;
    in.diagnostics.fishPower = -2;
    // Two bits per lamp, lamp 0 in the lowest pair: 00 is off, 01 on, 10 blinking and 11 not
    // shown. Read from the right, the pairs give the expected list below.
    in.diagnostics.lampWord = 0b11'10'01'00'01'10'11'00'01;
    in.diagnostics.trigger = 1;
    in.diagnostics.supervisor = 0xBEEF;
    const SonarDiagnosticText t = build();
    EXPECT_EQ(t.lines[5], "Diagnostic Connected");
    EXPECT_EQ(t.lines[16], "Off - Over Current");
    EXPECT_EQ(t.lines[63], "Positive");
    EXPECT_EQ(t.lines[64], "beef");
    const LampState expected[] = {LampState::On, LampState::Off, LampState::NotShown, LampState::Blinking, LampState::On,
                                  LampState::Off, LampState::On, LampState::Blinking, LampState::NotShown};
    for (size_t k = 0; k < 9; ++k) EXPECT_EQ(t.lamps[k], expected[k]) << k;

    in.traits = frameTraits(SystemType{41}).health;  // a bathymetric model has no diagnostics link
    EXPECT_EQ(build().lines[5], "");
    in.detailView = true;
    in.timeStatus = "locked";
    EXPECT_EQ(build().lines[60], "Time Status: locked");
}

TEST(HalvernText, ModemStatesAndTheResetButton) {
    using Reset = HalvernDiagnosticText::ResetButton;
    HalvernDiagnosticInput in;
    in.linkUp = true;
    in.port = 3;
    in.modemStatus = 0;
    in.figures = {10.0f, 11.0f, 1.0f, 2.0f, 4000, 5000};
    HalvernDiagnosticText t = buildHalvernDiagnosticText(in);
    EXPECT_EQ(t.lines[1], "Halvern Connection Good");
    EXPECT_FALSE(t.line1Red);
    EXPECT_EQ(t.lines[38], "4000");
    EXPECT_EQ(t.lines[18], "3");
    // Each pair puts one figure just under its limit and keeps the other on it, so an uplink rate
    // of 4000 and an SNR of 10 still count as good.
    for (auto [rate, snr] : {std::pair{3999, 10.0f}, std::pair{4000, 9.99f}}) {
        in.figures.uplinkRate = rate;
        in.figures.uplinkSnr = snr;
        t = buildHalvernDiagnosticText(in);
        EXPECT_EQ(t.lines[1], "Problem:  Halvern Connection Speed");
        EXPECT_TRUE(t.line1Red);
    }
    for (int code = 0; code <= 8; ++code) {
        in.modemStatus = code;
        t = buildHalvernDiagnosticText(in);
        const Reset expected = code == 8 ? Reset::Shown : (code >= 1 && code <= 4) ? Reset::Disabled : Reset::Enabled;
        EXPECT_EQ(t.reset, expected) << code;
        if (code >= 2 && code <= 7) {
            EXPECT_TRUE(t.line1Red) << code;
        }
    }
    // The modem status is still 8, which shows the button on port 3, so the port alone hides it
    // here.
    for (int port : {0, 11}) {
        in.port = port;
        t = buildHalvernDiagnosticText(in);
        EXPECT_EQ(t.reset, Reset::Hidden);
        EXPECT_EQ(t.lines[8], "Halvern Status Not Monitored:");
        EXPECT_EQ(t.lines[1], "");
    }

    in.port = 3;
    in.modemStatus = 0;
    in.linkUp = false;
    in.pingResult = -10060;
    in.health.faultFlags = 3;
    t = buildHalvernDiagnosticText(in);
    EXPECT_EQ(t.lines[0], "Problem:  Cannot Ping Towfish Electronics");
    EXPECT_TRUE(t.line0Red);
    EXPECT_EQ(t.lines[20], "") << "no sonar readouts while the link is down";
    EXPECT_EQ(t.lines[26], "Uplink SNR:");

    in.linkUp = true;
    in.health = {};
    in.health.flagsA = 1;
    in.health.overflowCount = 250'000'001;
    t = buildHalvernDiagnosticText(in);
    // The flags are padded with spaces to widths 4, 2 and 8, where the sonar window pads with
    // zeros.
    EXPECT_EQ(t.lines[30], "   1- 0-       0");
    EXPECT_EQ(t.lines[50], "50000001");
}

}  // namespace
}  // namespace qv
