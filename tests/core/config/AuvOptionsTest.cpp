#include <gtest/gtest.h>

#include <array>

#include "core/config/AuvOptions.h"
#include "tests/core/config/ConfigFixture.h"

namespace qv::config::test {
namespace {

class FakeAuvTargets final : public AuvTargets {
public:
    BathyParameters parameters{};
    std::optional<BathyParameters> writtenParameters;
    std::optional<std::array<uint8_t, kProcessingBlockBytes>> writtenBlock;
    std::array<AuvSlotSettings, 4> slots{};
    int updates = 0;
    uint32_t pingFlags = 0;  // as the facade's transmit state takes them

    BathyParameters bathyParameters() const override { return parameters; }
    void setBathyParameters(const BathyParameters& p) override { writtenParameters = p; }
    void setProcessingBlock(const ProcessingParameterBlock& block) override {
        writtenBlock.emplace();
        std::copy(block.bytes().begin(), block.bytes().end(), writtenBlock->begin());
    }
    AuvSlotSettings slot(int index) const override { return slots.at(index); }
    void setSlot(int index, const AuvSlotSettings& s) override { slots.at(index) = s; }
    void startPinging(int flagBit) override { pingFlags |= 1u << flagBit; }
    void update() override { ++updates; }
};

class AuvOptions : public ConfigTest {
protected:
    AuvOptions() {
        manager.setAuvTargets(&targets);
        app.auvType = 1;
        app.bathyFrequency = 2;
        targets.parameters.fill(0xAB);
        for (auto& s : targets.slots) s = {1, 25.0f, {80.0f, 80.0f}};
    }
    FakeAuvTargets targets;
};

struct ApplyCase {
    const char* name;
    const char* file;  // nullptr: no option file
    std::array<uint8_t, 4> startPing;
    uint32_t pingFlags;
    AuvSlotSettings slot0;
    std::array<float, 3> sideRates;
    std::array<float, 3> sidePower;
};

TEST_F(AuvOptions, OptionFileRulesApplyToTheSlotsAfterEachLoad) {
    const ApplyCase cases[] = {
        {"no option file: only the sub-bottom level's default applies", nullptr,
         {0, 0, 0, 0}, 0, {1, 25.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"all three side-scans on: very high stays off",
         "[SIDESCAN_LOW]\nTransmitOn=1\n[SIDESCAN_HIGH]\nTransmitOn=1\n"
         "[SIDESCAN_VERY_HIGH]\nTransmitOn=1\n",
         {0, 1, 1, 0}, 0b011, {1, 25.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"one of low and high on: very high joins it",
         "[SIDESCAN_HIGH]\nTransmitOn=1\n[SIDESCAN_VERY_HIGH]\nTransmitOn=1\n",
         {0, 0, 1, 1}, 0b110, {1, 25.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"sub-bottom rate wins over range",
         "[SUB-BOTTOM]\nTransmitOn=1\nRate=4\nRange=50\nTransmitLevel=60\n",
         {1, 0, 0, 0}, 0, {0, 4.0f, {60.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"sub-bottom range without a rate", "[SUB-BOTTOM]\nRate=0\nRange=50\n",
         {0, 0, 0, 0}, 0, {1, 50.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"sub-bottom level out of range leaves the power",
         "[SUB-BOTTOM]\nTransmitLevel=150\n",
         {0, 0, 0, 0}, 0, {1, 25.0f, {80.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"side-scan range and reduced level",
         "[SIDESCAN_LOW]\nRange=75\nTransmitLevel=40\n[SIDESCAN_VERY_HIGH]\nTransmitLevel=100\n",
         {0, 0, 0, 0}, 0, {1, 25.0f, {100.0f, 80.0f}}, {75, 25, 25}, {40, 80, 80}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(tmp.file("auvConfig.ini"));
        if (c.file != nullptr) tmp.write("auvConfig.ini", c.file);
        for (auto& s : targets.slots) s = {1, 25.0f, {80.0f, 80.0f}};
        app.auvStartPing = {9, 9, 9, 9};
        targets.pingFlags = 0;
        targets.updates = 0;
        app.setProfileName(tmp.file("Last.Okg"));

        manager.applyAuvConfiguration();

        EXPECT_EQ(app.auvStartPing, c.startPing);
        EXPECT_EQ(targets.pingFlags, c.pingFlags);
        EXPECT_EQ(targets.slots[0].rangeOrRate, c.slot0.rangeOrRate);
        EXPECT_FLOAT_EQ(targets.slots[0].pingRate, c.slot0.pingRate);
        EXPECT_EQ(targets.slots[0].pulsePower, c.slot0.pulsePower);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(targets.slots[i + 1].rangeOrRate, 1) << i;
            EXPECT_FLOAT_EQ(targets.slots[i + 1].pingRate, c.sideRates[i]) << i;
            EXPECT_FLOAT_EQ(targets.slots[i + 1].pulsePower[0], c.sidePower[i]) << i;
            EXPECT_FLOAT_EQ(targets.slots[i + 1].pulsePower[1], c.sidePower[i]) << i;
        }
        EXPECT_EQ(targets.updates, 1);
        EXPECT_FALSE(targets.writtenBlock.has_value());
        EXPECT_EQ(app.profileName(), tmp.file("Last.Okg"));
    }
}

TEST_F(AuvOptions, DisableBathymetryClearsOnlyTheProcessingModeOfTheBlock) {
    tmp.write("auvConfig.ini", "[Main]\nDisableBathymetry=1\n");
    manager.applyAuvConfiguration();
    ASSERT_TRUE(targets.writtenBlock.has_value());
    EXPECT_EQ((*targets.writtenBlock)[0], 0);
    EXPECT_EQ((*targets.writtenBlock)[1], 0);
    EXPECT_EQ((*targets.writtenBlock)[2], 0xAB);
    EXPECT_EQ(app.bathyFrequency, 2);
}

TEST_F(AuvOptions, LoadingAConfigurationOfAnAuvTypeAppliesTheOptions) {
    tmp.write("auvConfig.ini", "[SIDESCAN_LOW]\nTransmitOn=1\n");
    manager.loadConfigurationFile(tmp.file("Defaults.Okg"));
    EXPECT_EQ(targets.pingFlags, 1u);
    EXPECT_EQ(targets.updates, 1);
}

TEST_F(AuvOptions, StartUpOptionsRecordAndDropBathymetry) {
    tmp.write("auvConfig.ini", "[Main]\nRecordWhenPinging=1\nNoBathymetry=1\n");
    manager.readAuvStartupOptions();

    EXPECT_EQ(app.recordWhenPinging.load(), 1);
    EXPECT_EQ(app.bathyFrequency, 0);
    EXPECT_EQ(app.defaultsFile(), ".\\QuorvaneDefaultsTesmirAUVV.Okg");
    EXPECT_EQ(app.lastUsedFile(), ".\\QuorvaneLastTesmirAUVV.Okg");
    ASSERT_TRUE(targets.writtenParameters.has_value());
    const auto& p = *targets.writtenParameters;
    EXPECT_EQ(p[128] | p[129], 0);
    EXPECT_EQ(p[276] | p[277], 0);
    EXPECT_EQ(p[130], 0xAB);
    EXPECT_EQ(p[278], 0xAB);
}

TEST_F(AuvOptions, StartUpWithoutTheFileKeepsBathymetry) {
    manager.readAuvStartupOptions();
    EXPECT_EQ(app.recordWhenPinging.load(), 0);
    EXPECT_EQ(app.bathyFrequency, 2);
    EXPECT_FALSE(targets.writtenParameters.has_value());
}

}  // namespace
}  // namespace qv::config::test
