// Forced configuration passes of representative system types compared with the expected
// command lists kept in data/. To rewrite the lists after a deliberate change, run the test
// with QV_REGENERATE_SONAR_GOLDEN=1 and explain the change in the commit.

#include <cstdlib>
#include <fstream>
#include <functional>

#include "tests/core/sonar/SonarTestSupport.h"

namespace qv::test {
namespace {

// Runs a set of sonar setups through the controller and compares the commands each one sends with
// a text file. The loader of each case fills the slots of a new controller, a forced pass then
// goes over the slots in use, and the sink gives back what was sent as lines of text. A second,
// unforced pass over the same controller must send nothing but rate queries, so it depends on the
// forced pass having run first.
struct GoldenCase {
    int type;
    const char* what;
    std::function<void(SonarController&)> load;
};

void loadSideScan(SonarController& c) {
    c.setSubsystemConfig(controlledSlot(20, 2, 75.0f, "SS_LF_20ms"), 1);
    c.setSubsystemConfig(controlledSlot(21, 2, 50.0f, "SS_HF_10ms"), 2);
}

void loadSubBottom(SonarController& c) {
    SubsystemConfig s = controlledSlot(0, 1, 100.0f, "SB_2-16k_20ms");
    setFixedText(s.AlternatePulse, "SB_1-4k_40ms");
    s.PulseMode = 1;
    s.ExtendedMode = 0;
    setFixedText(s.RemoteBaseName, "D:\\Survey\\");
    setFixedText(s.RemoteFileName, "Line001.okd");
    s.HealthQueryRequest = 1;
    s.ADCDelay = 10.0f;
    s.ADCDepth = 100.0f;
    c.setSubsystemConfig(s, 0);
}

void loadBathymetric(SonarController& c) {
    SubsystemConfig s = controlledSlot(20, 2, 150.0f, "BATHY_LF");
    s.DataType = 3;
    s.PingRateDivisor = 2.0f;
    c.setSubsystemConfig(s, 1);
    // The forced pass still writes the "# slot 2" header for this slot, with no commands beneath
    // it.
    SubsystemConfig idle;  // in use, not controlled and not present: sends nothing
    idle.SubSystem = 21;
    c.setSubsystemConfig(idle, 2);
}

// Two of the slots use Trigger 2 with different decimators, 2 and 3, so the list covers coupled
// slots as well as a free one.
void loadThreeFrequency(SonarController& c) {
    TriggerSelection t;
    t.AutoTriggering = 0;
    c.setSelectedSubsystem(t);
    SubsystemConfig low = controlledSlot(20, 2, 100.0f, "TF_LF");
    SubsystemConfig mid = controlledSlot(21, 2, 75.0f, "TF_MF");
    mid.Trigger = 2;
    mid.CouplingDecimator = 2;
    mid.CouplingDelay = 1;
    SubsystemConfig high = controlledSlot(22, 2, 15.0f, "TF_HF");
    high.RangeOrRate = 0;  // a rate of 15 Hz
    high.Trigger = 2;
    high.CouplingDecimator = 3;
    c.setSubsystemConfig(low, 1);
    c.setSubsystemConfig(mid, 2);
    c.setSubsystemConfig(high, 3);
}

const GoldenCase kCases[] = {
    {4, "side-scan", loadSideScan},
    {49, "sub-bottom", loadSubBottom},
    {27, "bathymetric", loadBathymetric},
    {66, "three-frequency", loadThreeFrequency},
};

// Only the type number goes into the name, for example forced_pass_type4.txt, so two cases with
// the same type would share one file.
std::string goldenPath(int type) {
    return std::string(QV_SONAR_GOLDEN_DIR) + "/forced_pass_type" + std::to_string(type) + ".txt";
}

// A missing file gives an empty list, which fails the comparison because the actual lines start
// with a header. Lines starting with # are kept and compared too.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

class SonarGoldenTest : public SonarControllerTest {};

TEST_F(SonarGoldenTest, ForcedPassOfEachSlotMatchesTheExpectedCommands) {
    // Only the presence of the variable counts, so setting it to 0 also rewrites the files.
    const bool regenerate = std::getenv("QV_REGENERATE_SONAR_GOLDEN") != nullptr;
    for (const GoldenCase& gc : kCases) {
        SCOPED_TRACE(gc.what);
        // A new controller keeps slots and earlier passes of one case out of the next. The sink is
        // shared, so each case has to leave it drained.
        controller = std::make_unique<SonarController>(
            SonarControllerDeps{sink, app, general, host, nullptr, &bathy});
        setType(gc.type);
        gc.load(*controller);

        std::vector<std::string> lines{"# forced pass of every slot in use, system type " +
                                       std::to_string(gc.type) + " (" + gc.what + ")"};
        for (int slot = 0; slot < kSonarSlotCount; ++slot) {
            if (!controller->slotInUse(slot)) continue;
            lines.push_back("# slot " + std::to_string(slot));
            controller->applySubsystemConfig(slot, true);
            // Draining after each slot puts its commands under its own header.
            for (auto& l : sink.takeLines()) lines.push_back(std::move(l));
        }

        const std::string path = goldenPath(gc.type);
        if (regenerate) {
            // The stream closes at the end of this block, which flushes the file before readLines
            // opens it below.
            std::ofstream out(path);
            for (const auto& l : lines) out << l << "\n";
        }
        EXPECT_EQ(lines, readLines(path)) << "expected list: " << path;

        // Nothing changed since: only the rate queries of the present slots go out.
        std::vector<std::string> expected;
        // Queries are expected in slot order, ping rate before ADC rate.
        for (int slot = 0; slot < kSonarSlotCount; ++slot) {
            const SubsystemConfig c = controller->getSubsystemConfig(slot);
            if (!controller->slotInUse(slot) || !c.Present) continue;
            const auto sub = std::to_string(c.SubSystem);
            expected.push_back("PingRateMessage 124 get " + sub + " 0 0 -");
            expected.push_back("AdcRateMessage 142 get " + sub + " 0 0 -");
        }
        // This goes over unused slots as well, which must add nothing.
        for (int slot = 0; slot < kSonarSlotCount; ++slot) controller->applySubsystemConfig(slot, false);
        EXPECT_EQ(sink.takeLines(), expected);
    }
}

}  // namespace
}  // namespace qv::test
