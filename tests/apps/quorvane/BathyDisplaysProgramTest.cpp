// The bathymetry displays in the running program with its windows, on a bathymetric type
// against the sonar stand-in: the frame's commands open and close them, the display window's
// tick paints them, an engine result pair reaches the binning display's queue and is drawn, and
// the engine's status reaches the results display's counters.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "apps/quorvane/InterimMainFrame.h"
#include "bathymetry/ui/BathyDisplayBase.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "common/engineresults/BathySensorMessages.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplayStore.h"
#include "tests/apps/quorvane/BathyProgram.h"

namespace qv {
namespace {

// The commands of the frame's top-level menu `menu`, by text.
std::map<QString, QAction*> commandsOf(InterimMainFrame& frame, const QString& menu) {
    std::map<QString, QAction*> commands;
    for (QAction* a : frame.menuBar()->actions()) {
        if (!a->menu() || a->text() != menu) continue;
        for (QAction* c : a->menu()->actions()) commands[c->text()] = c;
    }
    return commands;
}

int pixelsOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000) == colour;
    return n;
}

bool binningOpen(Program& program) { return program.store().lockBathyDisplay()->binningOpen != 0; }

TEST(BathyDisplaysProgram, TheFramesCommandsOpenTheDisplaysAndTheBinningDisplayDrawsAnEngineResultPair) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    InterimMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    BathyDisplayWindows* windows = program.bathyDisplays();
    ASSERT_NE(windows, nullptr);

    auto commands = commandsOf(*frame, "&Bathymetry");
    ASSERT_EQ(commands.size(), 3u);
    ASSERT_TRUE(commands.count("Bathymetry &Display") && commands.count("&Seafloor Display"));
    QAction* binned = commands["Binned Data Display"];
    ASSERT_NE(binned, nullptr);

    EXPECT_FALSE(binningOpen(program));
    binned->trigger();
    ASSERT_TRUE(windows->isOpen(BathyDisplayKind::Binning));
    EXPECT_TRUE(binningOpen(program));
    BathyDisplayBase* display = windows->window(BathyDisplayKind::Binning);
    EXPECT_TRUE(display->isVisible());
    // The display's first paint writes its rectangle, so the processor makes its lists.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return program.store().lockBathyDisplay()->binningArea.right > 0;
    }));

    // An engine result pair: binned by distance, listed for the display and drawn there.
    ASSERT_TRUE(test::postEngineResultPair(program, 5));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QApplication::processEvents();
            return pixelsOf(display->backBuffer(), BathyDisplayBase::kPoint) > 20;
        },
        20'000))
        << "the tick painted the queued point list";

    // The command again closes it and clears the field.
    binned->trigger();
    EXPECT_FALSE(windows->isOpen(BathyDisplayKind::Binning));
    EXPECT_FALSE(binningOpen(program));

    // Closed from its own window, it ends at the next periodic update.
    commands["&Seafloor Display"]->trigger();
    ASSERT_TRUE(windows->isOpen(BathyDisplayKind::Seafloor));
    windows->window(BathyDisplayKind::Seafloor)->close();
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return !windows->isOpen(BathyDisplayKind::Seafloor);
    }));
    EXPECT_EQ(program.store().lockBathyDisplay()->seafloorOpen, 0);

    // The engine's status posted on the bus while the results display is open shows in its
    // counter strip.
    commands["Bathymetry &Display"]->trigger();
    auto* results = static_cast<BathymetricInterferometryDisplay*>(windows->window(BathyDisplayKind::Results));
    ASSERT_NE(results, nullptr);
    EngineStatus status;
    status.processedPings = 4321;
    ASSERT_EQ(program.network().sonarInputBus().postMessage(makeEngineResult(EngineStatusMessage, status, 0),
                                                            MessageSourceBathyEngine),
              kPostQueued);
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        const auto texts = results->counterTexts();
        return !texts.empty() && texts[0].second == "4321";
    }));

    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_EQ(program.bathyDisplays(), nullptr);
    EXPECT_EQ(program.store().lockBathyDisplay()->interferometryOpen, 0) << "the exit closed the open display";
}

}  // namespace
}  // namespace qv
