// Quorvane and Glimmark in one process: Quorvane against the sonar stand-in with target
// logging on, Glimmark connected to its TargetData port. A target the operator takes from the
// running Quorvane's side-scan waterfall is stored by Glimmark as a candidate file, shown,
// and described by its Target Information window; one taken while Quorvane records names the
// recorded file in its report.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

#include "apps/glimmark/GlimmarkProgram.h"
#include "apps/quorvane/Program.h"
#include "display/views/WaterfallEngine.h"
#include "display/window/DisplayWindowAssembly.h"
#include "display/views/WaterfallViewBase.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "platform/NativePath.h"
#include "core/settings/StorageIF.h"
#include "targets/ui/GlimmarkCommands.h"
#include "platform/PresenceRegistry.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "targets/logs/PositionText.h"
#include "targets/ui/InformationWindows.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/PresenceScope.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class GlimmarkTwoPrograms : public test::InFolderTest {
protected:
    // Quorvane (type 4) against the stand-in with target logging on and extra settings, and
    // Glimmark connected to its TargetData port; runs body with both, then ends them.
    void runBoth(const std::string& extraSettings,
                 const std::function<void(Program&, glimmark::GlimmarkProgram&, WaterfallViewBase&)>& body) {
        test::PresenceScope scope("glimmark-two-programs-" + std::to_string(::getpid()));
        // Glimmark runs here: Quorvane must not start another one.
        platform::PresenceHandle glimmarkName = platform::PresenceRegistry::hold(glimmark::kGlimmarkTitle);
        ASSERT_TRUE(glimmarkName.held());

        standin::SonarStandinOptions options;
        options.model.sonarType = 1;  // what type 4 takes
        standin::SonarStandin sonar(options);
        ASSERT_TRUE(sonar.start());
        tmp.write("systemType.ncf", "4");
        tmp.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[General]\nTargetLogging=1\n" +
                                                extraSettings + test::topsidePortsAnyFree());
        Program quorvane;
        quorvane.setShutdownWait([](int64_t) {});
        ASSERT_EQ(quorvane.start({}).result, startup::StartupResult::Run);
        ASSERT_TRUE(waitProcessing([&] { return quorvane.glimmarkLink().listeningPort() != 0; }));

        fs::create_directories(tmp.path() / "targets");
        fs::create_directories(tmp.path() / "cand");
        tmp.write("target.ini", "[MAIN]\nTOPSIDE=127.0.0.1\nPort=" +
                                    std::to_string(quorvane.glimmarkLink().listeningPort()) +
                                    "\ntargetPath=" + tmp.file("targets") + "\ncandidatePath=" + tmp.file("cand") +
                                    "\ntargetLogName=" + tmp.file("TargetLog") + "\n[COVERAGE]\nPort=0\nHost=127.0.0.1\n");
        ui::ScriptedFileChooser chooser;
        ui::ScriptedModalRunner runner;
        glimmark::GlimmarkOptions glimmarkOptions;
        glimmarkOptions.iniPath = tmp.file("target.ini");
        glimmarkOptions.fileChooser = &chooser;
        glimmarkOptions.modalRunner = &runner;
        {
            glimmark::GlimmarkProgram glimmark(glimmarkOptions);
            ASSERT_EQ(glimmark.start(), 0);
            ASSERT_TRUE(waitProcessing([&] { return glimmark.receive().connections() > 0; }));

            auto* waterfall =
                dynamic_cast<WaterfallViewBase*>(quorvane.displays()->views().at(ViewKind::SideScanWaterfall, 0));
            ASSERT_NE(waterfall, nullptr);
            const standin::SeafloorScene seafloor(standin::SceneSettings{});
            standin::ScenePinger pinger(seafloor,
                                        [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
            pinger.setPinging(SubsystemSideScan0, true, 100);
            int64_t now = 0;
            // Enough lines on the waterfall for the target window around a click at its middle.
            ASSERT_TRUE(waitProcessing(
                [&] {
                    pinger.step(now += 100);
                    return waterfall->engine().traceCount() >= waterfall->height() + 20;
                },
                60'000));
            body(quorvane, glimmark, *waterfall);
            glimmark.shutdown();
        }
        quorvane.exit(startup::ExitKind::DontSaveSettings);
    }

    // The operator's right click on the waterfall sends the lines around it as a target;
    // Glimmark stores and shows it.
    static const glimmark::target* takeTarget(glimmark::GlimmarkProgram& glimmark, WaterfallViewBase& waterfall) {
        QTest::mouseClick(&waterfall, Qt::RightButton, {}, QPoint(waterfall.width() / 3, waterfall.height() / 2));
        if (!waitProcessing([&] { return glimmark.window().workflow().counters().candidatesStored > 0; }, 60'000))
            return nullptr;
        if (!waitProcessing([&] { return glimmark.window().workflow().shownTarget() != nullptr; })) return nullptr;
        return glimmark.window().workflow().shownTarget();
    }
};

TEST_F(GlimmarkTwoPrograms, ATargetTakenFromTheWaterfallIsStoredShownAndDescribed) {
    runBoth("[Nav]\nHeadingOffset=10\n", [&](Program&, glimmark::GlimmarkProgram& glimmark, WaterfallViewBase& waterfall) {
        const glimmark::target* taken = takeTarget(glimmark, waterfall);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(fs::exists(tmp.file("cand/Candidate1.cdt")));
        const glimmark::target& shown = *taken;
        ASSERT_NE(shown.mainPing(), nullptr);
        EXPECT_GE(shown.heldPingCount(), 41);
        EXPECT_EQ(shown.record.sourceTextString(), "") << "nothing recorded or played";
        // The heading offset goes with the target, whose position it turns.
        EXPECT_FLOAT_EQ(shown.record.navOffsets[glimmark::HeadingOffset], 10.0f);

        // The first main view opened Target Information; it shows that target's ping number.
        glimmark::InformationWindow* info =
            glimmark.informationWindows().window(glimmark::InformationWindows::TargetInformation);
        ASSERT_NE(info, nullptr);
        const QString ping = QString::fromStdString(
            glimmark::format("%8d", static_cast<int>(shown.mainPing()->data.pingNumber % 100000000u)));
        ASSERT_TRUE(waitProcessing([&] { return info->valueText(1024) == ping; })) << info->valueText(1024).toStdString();
        EXPECT_EQ(info->valueText(1103), "SideScan");
    });
}

// While Quorvane records under the date-and-time name it chose itself, a target names that
// recording: the saved report's "File:" is the recorded file's name, not "Unknown".
TEST_F(GlimmarkTwoPrograms, ATargetTakenWhileRecordingNamesTheRecordedFileInItsReport) {
    fs::create_directories(tmp.path() / "rec");
    runBoth("[Storage]\nRecordDir=" + (tmp.path() / "rec").string() + "\n",
            [&](Program& quorvane, glimmark::GlimmarkProgram& glimmark, WaterfallViewBase& waterfall) {
                ASSERT_TRUE(quorvane.mainFrame()->triggerCommand(cmd::kRecord));
                ASSERT_TRUE(waitProcessing([&] {
                    return quorvane.storage().getStorageStatus().recordState == StorageStatus::kRecording;
                }));
                const std::string recorded = fs::path(platform::toNativePath(
                                                          quorvane.storage().getStorageStatus().recordBaseName))
                                                 .filename()
                                                 .string();
                ASSERT_FALSE(recorded.empty());
                ASSERT_TRUE(fs::exists(tmp.path() / "rec" / (recorded + ".okd")));

                const glimmark::target* taken = takeTarget(glimmark, waterfall);
                ASSERT_NE(taken, nullptr);
                EXPECT_EQ(taken->record.sourceTextString(), recorded);

                ASSERT_TRUE(glimmark.window().triggerCommand(glimmark::CmdSave));
                std::vector<fs::path> reports;
                ASSERT_TRUE(waitProcessing([&] {
                    reports.clear();
                    for (const auto& entry : fs::directory_iterator(tmp.path() / "targets"))
                        if (entry.path().extension() == ".htm") reports.push_back(entry.path());
                    return !reports.empty();
                }));
                ASSERT_EQ(reports.size(), 1u);
                const std::string html = test::TempDir::read(reports[0].string());
                EXPECT_NE(html.find("<td>File:</td><td> " + recorded + "</td>"), std::string::npos) << html;
                EXPECT_EQ(html.find("Unknown"), std::string::npos);
                ASSERT_TRUE(quorvane.mainFrame()->triggerCommand(cmd::kStopRecord));
            });
}

}  // namespace
}  // namespace qv
