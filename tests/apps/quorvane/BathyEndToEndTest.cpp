// The whole bathymetry road with the real engine: the program (in-process, on a bathymetric
// type) starts "sondrel" as its engine, feeds it the sonar stand-in's interferometric element
// pings, and gets bathymetry back, paired, binned, shown in the displays and recorded; at the
// exit the engine is told to shut down and ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>

#include "bathymetry/ui/BathymetricBinningDisplay.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "core/bus/BusObservation.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/SondrelLauncher.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/BathyDisplayRows.h"

namespace qv {
namespace {

class BinnedPairs final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m && m->header.type == BathymetryMessage && source == MessageSourceDisplay) ++count;
    }
    std::atomic<int> count{0};
};

int countOf(const test::Walk& walk, uint16_t type) {
    return static_cast<int>(std::count_if(walk.records.begin(), walk.records.end(),
                                          [&](const test::WalkedRecord& r) { return r.type == type; }));
}

TEST(BathyEndToEnd, TheEngineTurnsTheStandinsElementPingsIntoBinnedShownAndRecordedBathymetry) {
    test::BathyProgramRig* rigPointer = nullptr;
    test::SondrelLauncher launcher(rigPointer);
    test::BathyProgramRig rig("localProcessor=1\nPortArrayElements=16\nStbdArrayElements=16\n", &launcher);
    rigPointer = &rig;
    Program& program = rig.program();
    EngineStatusRecords& records = program.engineStatus();
    BinnedPairs binned;
    BusObservation onDisplay(program.network().displayBus(), binned);

    rig.startWithoutWindows();
    ASSERT_EQ(launcher.launches, 1) << "the state's start launched the engine";
    ASSERT_TRUE(test::waitUntil([&] { return program.bathyLink().linkUp(); }, 60'000))
        << (launcher.engine ? launcher.engine->err() : "");
    ASSERT_TRUE(test::waitUntil([&] { return rig.linked(); }));

    // The program runs without its frame here: the displays open through their rows of the
    // frame's child-window table.
    test::BathyDisplayRows windows(
        BathyDisplayServices{program.displaySettings(), program.displayQueues(), program.binning(), program.bathymetry(), &records});
    const ChildRow shown[] = {ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay,
                              ChildRow::SeafloorDisplay};
    for (ChildRow row : shown) ASSERT_NE(windows.open(row), nullptr);
    QApplication::processEvents();
    program.storage().modifyControl([](StorageControl& c) { c.setRecordCommand(true, true, 1); });

    // The stand-in's interferometric pings, every 100 ms of its time, and with each the
    // side-scan pair of the same number on the bathymetric frequency, on a geographic track:
    // what the nadir gap filler fills the gap between the two sides from.
    standin::SceneSettings scene;
    scene.altitude = 20;
    scene.geographicTrack = true;
    for (auto& side : scene.elements.sides) side.horizontalOffset = 0.0808511;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(seafloor,
                                [&](SonarMessagePtr m) { rig.sonar().send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemElements0, true, 100);
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    // As fast as the engine takes them: a new ping once the bus has little to do.
    auto ping = [&] {
        if (program.network().sonarInputBus().queueLength() < 64) pinger.step(now += 100);
        windows.periodicUpdate();
        QApplication::processEvents();
    };
    auto lit = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000) == colour;
        return n;
    };
    // Shown: the binning display drew the seabed's points, the results display its soundings,
    // and the engine's status reached the results display. Each is drawn after the results it
    // shows have passed the bus, so the pings go on until they are there.
    auto binningPoints = [&] { return lit(windows.display(ChildRow::BathyBinningDisplay)->backBuffer(), BathyDisplayBase::kPoint); };
    auto resultsPoints = [&] {
        const QImage results = windows.display(ChildRow::BathyInterferometryDisplay)->backBuffer();
        return lit(results, BathyDisplayBase::kPoint) + lit(results, BathymetricInterferometryDisplay::kGate);
    };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            ping();
            return binned.count.load() >= 20 &&
                   windows.display<SeafloorDisplay>(ChildRow::SeafloorDisplay)->storedProfiles() >= 5 &&
                   binningPoints() > 50 && resultsPoints() > 50 && records.engineStatus().updates > 0;
        },
        150'000))
        << binned.count.load() << " binned sides, " << binningPoints() << " binning points, " << resultsPoints()
        << " results points, " << records.engineStatus().updates << " engine status updates; engine: "
        << (launcher.engine ? launcher.engine->err() : "");
    for (size_t i = 0; i < std::size(shown); ++i) {
        windows.display(shown[i])->grab().save(QString::fromStdString(
            (test::testOutputDir() / ("bathymetry-" + std::to_string(i) + ".png")).string()));
    }

    // Recorded: the pings, the engine's bathymetry and the gap filler's two traces per ping. The
    // recorder writes what reached it a little later: the recording stops once the files hold
    // them.
    struct Recorded {
        int pings = 0, bathymetry = 0;
        int gapFilled[2] = {0, 0};
        bool whole = true;
    };
    auto recorded = [&] {
        Recorded r;
        for (const std::string& f : rig.recordedFiles()) {
            const test::Walk walk = test::walkOkdFile(f);
            r.whole = r.whole && walk.whole;
            r.pings += countOf(walk, SonarDataMessage);
            r.bathymetry += countOf(walk, BathymetryMessage);
            for (const test::WalkedRecord& w : walk.records)
                if (w.type == SonarDataMessage && w.subsystem == SubsystemGapFiller && w.channel < 2) ++r.gapFilled[w.channel];
        }
        return r;
    };
    Recorded inFiles;
    auto lastLook = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            ping();
            // The files are read a few times a second, not on every pass.
            if (std::chrono::steady_clock::now() - lastLook < std::chrono::milliseconds(250)) return false;
            lastLook = std::chrono::steady_clock::now();
            inFiles = recorded();
            return inFiles.pings > 0 && inFiles.bathymetry >= 20 && inFiles.gapFilled[0] > 0 && inFiles.gapFilled[1] > 0;
        },
        150'000))
        << inFiles.pings << " pings, " << inFiles.bathymetry << " bathymetry records, gap filler " << inFiles.gapFilled[0]
        << "/" << inFiles.gapFilled[1];
    program.storage().modifyControl([](StorageControl& c) { c.setRecordCommand(false, false, 0); });
    windows.windows().closeAll();
    program.exit(startup::ExitKind::DontSaveSettings);
    ASSERT_TRUE(launcher.engine);
    EXPECT_EQ(launcher.engine->waitForExit(30'000), 0) << "the engine ended on its ShutdownMessage";

    // The files closed whole at the exit, with everything they held when the recording stopped.
    const Recorded closed = recorded();
    EXPECT_TRUE(closed.whole);
    EXPECT_GE(closed.pings, inFiles.pings);
    EXPECT_GE(closed.bathymetry, 20);
    EXPECT_GT(closed.gapFilled[0], 0) << "the gap filler's starboard trace";
    EXPECT_GT(closed.gapFilled[1], 0) << "the gap filler's port trace";
}

}  // namespace
}  // namespace qv
