// Quorvane and Glimmark in one process: Quorvane against the sonar stand-in with target
// logging on, Glimmark connected to its TargetData port. A target the operator takes from the
// running Quorvane's side-scan waterfall is stored by Glimmark as a candidate file, shown,
// and described by its Target Information window.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "apps/glimmark/GlimmarkProgram.h"
#include "apps/quorvane/Program.h"
#include "display/views/WaterfallEngine.h"
#include "display/window/DisplayWindowAssembly.h"
#include "display/views/WaterfallViewBase.h"
#include "platform/PresenceRegistry.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "targets/logs/PositionText.h"
#include "targets/ui/InformationWindows.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Titles held in this test's own presence scope, so the programs of parallel tests neither
// see them nor are seen.
class PresenceScope {
public:
    explicit PresenceScope(const std::string& scope) {
        if (const char* before = std::getenv("QV_PRESENCE_SCOPE")) before_ = before;
        ::setenv("QV_PRESENCE_SCOPE", scope.c_str(), 1);
    }
    ~PresenceScope() {
        if (before_) ::setenv("QV_PRESENCE_SCOPE", before_->c_str(), 1);
        else ::unsetenv("QV_PRESENCE_SCOPE");
    }

private:
    std::optional<std::string> before_;
};

class GlimmarkTwoPrograms : public test::InFolderTest {};

TEST_F(GlimmarkTwoPrograms, ATargetTakenFromTheWaterfallIsStoredShownAndDescribed) {
    PresenceScope scope("glimmark-two-programs-" + std::to_string(::getpid()));
    // Glimmark runs here: Quorvane must not start another one.
    platform::PresenceHandle glimmarkName = platform::PresenceRegistry::hold(glimmark::kGlimmarkTitle);
    ASSERT_TRUE(glimmarkName.held());

    standin::SonarStandinOptions options;
    options.model.sonarType = 1;  // what type 4 takes
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg", "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.commandPort()) +
                                            "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.dataPort()) + "\n[General]\nTargetLogging=1\n" +
                                            test::topsidePortsAnyFree());
    Program quorvane;
    quorvane.setShutdownWait([](int64_t) {});
    ASSERT_EQ(quorvane.start({}).result, startup::StartupResult::Run);
    ASSERT_TRUE(waitProcessing([&] { return quorvane.glimmarkLink().listeningPort() != 0; }));

    fs::create_directories(tmp.path() / "targets");
    fs::create_directories(tmp.path() / "cand");
    tmp.write("target.ini", "[MAIN]\nTOPSIDE=127.0.0.1\nPort=" + std::to_string(quorvane.glimmarkLink().listeningPort()) +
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

        auto* waterfall = dynamic_cast<WaterfallViewBase*>(quorvane.displays()->views().at(ViewKind::SideScanWaterfall, 0));
        ASSERT_NE(waterfall, nullptr);
        const standin::SeafloorScene seafloor(standin::SceneSettings{});
        standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
        pinger.setPinging(SubsystemSideScan0, true, 100);
        int64_t now = 0;
        // Enough lines on the waterfall for the target window around a click at its middle.
        ASSERT_TRUE(waitProcessing(
            [&] {
                pinger.step(now += 100);
                return waterfall->engine().traceCount() >= waterfall->height() + 20;
            },
            60'000));

        // The operator's right click on the waterfall sends the lines around it as a target.
        QTest::mouseClick(waterfall, Qt::RightButton, {}, QPoint(waterfall->width() / 3, waterfall->height() / 2));
        ASSERT_TRUE(waitProcessing([&] { return glimmark.window().workflow().counters().candidatesStored > 0; }, 60'000));
        ASSERT_TRUE(waitProcessing([&] { return glimmark.window().workflow().shownTarget() != nullptr; }));
        EXPECT_TRUE(fs::exists(tmp.file("cand/Candidate1.cdt")));
        const glimmark::target& shown = *glimmark.window().workflow().shownTarget();
        ASSERT_NE(shown.mainPing(), nullptr);
        EXPECT_GE(shown.heldPingCount(), 41);

        // The first main view opened Target Information; it shows that target's ping number.
        glimmark::InformationWindow* info =
            glimmark.informationWindows().window(glimmark::InformationWindows::TargetInformation);
        ASSERT_NE(info, nullptr);
        const QString ping = QString::fromStdString(
            glimmark::format("%8d", static_cast<int>(shown.mainPing()->data.pingNumber % 100000000u)));
        ASSERT_TRUE(waitProcessing([&] { return info->valueText(1024) == ping; })) << info->valueText(1024).toStdString();
        EXPECT_EQ(info->valueText(1103), "SideScan");
        glimmark.shutdown();
    }
    quorvane.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
