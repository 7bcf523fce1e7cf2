// The navigation configuration dialogs in the running program against the sonar stand-in:
// "Navigation &Offsets" opens the offsets dialog, an aft offset typed there is in the program's
// navigation input and in the settings file "E&xit / Save Settings" writes; "&Layback" chooses a
// cable counter as the cable-out source, and "Cable Counter" shows the length of a cable
// message on the sonarInputBus once the stand-in's next ping carried it. The windows without
// a "Done" of their own close as their templates say.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "apps/quorvane/Program.h"
#include "apps/quorvane/ProgramNavigation.h"
#include "common/messages/MessageTypes.h"
#include "common/sensors/SensorValueMessages.h"
#include "core/app/SystemTypeTable.h"
#include "dialogs/navigation/LaybackConfiguration.h"
#include "dialogs/navigation/NavOffsetsConfig.h"
#include "dialogs/navigation/NavigationWindows.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "navigation/merge/NavigationInput.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/NoteBeside.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "ui/FileChooser.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

constexpr int kSystemType = 20;      // side-scan, no bathymetry
constexpr uint32_t kSonarType = 19;  // what type 20 takes

standin::SonarStandinOptions sonarOptions() {
    standin::SonarStandinOptions o;
    o.model.sonarType = kSonarType;
    return o;
}

class NavigationDialogsProgramTest : public test::TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(sonar.start());
        const std::string startupFile = test::writeProgramFiles(
            tmp.path().string(), kSystemType, test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()));
        program = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
        program->setShutdownWait([](int64_t) {});
        program->setFileChooser(&chooser);
        ASSERT_EQ(program->start({}).result, startup::StartupResult::Run);
        frame = program->mainFrame();
        ASSERT_NE(frame, nullptr);
        pinger.setPinging(SubsystemSideScan0, true, 100);
    }
    void TearDown() override {
        if (program && !program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
        program.reset();
        platform::MessageBoxService::instance().clearRecords();
    }

    // Processes the windows' events and lets the stand-in ping in real time until cond holds.
    // A deadline, not a wait: a loaded machine (load 60 on 8 cores) took more than the usual
    // 10 s to bring a ping past a reader.
    static constexpr int64_t kPingingMs = 60'000;
    bool pingUntil(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            pinger.step(platform::clock().wallUnixMs() - sceneStartMs);
            return cond();
        }, kPingingMs);
    }
    ui::ModelessConfigDialog* dialog(ChildRow row) const {
        return dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(row));
    }
    void type(ui::ModelessConfigDialog& window, int id, const char* text) {
        auto* box = qobject_cast<ui::ValueBox*>(window.control(id));
        ASSERT_NE(box, nullptr) << id;
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    NavSettings nav() { return program->navigation()->input().getSettings(); }

    standin::SonarStandin sonar{sonarOptions()};
    const int64_t sceneStartMs = platform::clock().wallUnixMs();
    const standin::SeafloorScene scene{standin::SceneSettings{.startUnixMs = sceneStartMs}};
    standin::ScenePinger pinger{scene, [this](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); }};
    ui::ScriptedFileChooser chooser;
    std::unique_ptr<Program> program;
    CMainFrame* frame = nullptr;
};

TEST_F(NavigationDialogsProgramTest, AnAftOffsetTypedInTheDialogIsInForceAndSaved) {
    ASSERT_TRUE(frame->triggerCommand(cmd::kNavigationOffsets));
    ui::ModelessConfigDialog* offsets = dialog(ChildRow::NavOffsetsConfig);
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->windowTitle(), "Configure Navigation Offsets");
    EXPECT_NE(dynamic_cast<CNavOffsetsConfig*>(&offsets->model()), nullptr);
    EXPECT_EQ(offsets->control(offsetsctl::kAft)->toolTip(), "Distance Aft from GPS [-500.00 - 500.00]");

    const NavSettings before = nav();
    type(*offsets, offsetsctl::kAft, "12.5");
    NavSettings after = nav();
    EXPECT_EQ(after.activeOffsets[kOffsetAft], 12.5f);
    EXPECT_EQ(after.configuredOffsets[kOffsetAft], 12.5f);
    EXPECT_EQ(after.changeCount, before.changeCount + 1);
    auto* aft = qobject_cast<ui::ValueBox*>(offsets->control(offsetsctl::kAft));
    EXPECT_EQ(aft->text(), " 12.50");
    // Refused: the value in force again, and the box's tool tip says why.
    for (auto [refused, why] : {std::pair{"600", "Outside -500 to 500: the value in force is kept"},
                                std::pair{"nan", ui::FormModel::kNotANumber},
                                std::pair{"inf", ui::FormModel::kNotANumber}}) {
        type(*offsets, offsetsctl::kAft, refused);
        EXPECT_EQ(aft->text(), " 12.50") << refused << " is refused: the value in force again";
        EXPECT_EQ(aft->toolTip().toStdString(), std::string(why) + "\nDistance Aft from GPS [-500.00 - 500.00]");
    }
    EXPECT_EQ(nav().changeCount, after.changeCount);

    // The layback dialog's towpoint "Aft:" is the same value.
    ASSERT_TRUE(frame->triggerCommand(cmd::kLayback));
    ui::ModelessConfigDialog* layback = dialog(ChildRow::LaybackConfiguration);
    ASSERT_NE(layback, nullptr);
    EXPECT_EQ(layback->windowTitle(), "Configure Layback");
    ASSERT_TRUE(pingUntil([&] {
        auto* box = qobject_cast<ui::ValueBox*>(layback->control(laybackctl::kAft));
        return box && box->text() == "   12.50";
    }));
    // Text that is no number: the box shows the value in force again, with the word saying why.
    auto* laybackAft = qobject_cast<ui::ValueBox*>(layback->control(laybackctl::kAft));
    for (const char* refused : {"far", "nan"}) {
        type(*layback, laybackctl::kAft, refused);
        EXPECT_EQ(laybackAft->text(), "   12.50") << refused;
        EXPECT_EQ(test::noteBeside(*laybackAft).value_or(QString()).toStdString(), ui::FormModel::kNotANumber)
            << refused;
    }
    EXPECT_EQ(nav().activeOffsets[kOffsetAft], 12.5f);

    // The other dialogs of the group open from their commands.
    for (auto [command, row] : {std::pair{cmd::kHeaveSensorOffsets, ChildRow::HeaveSensorOffsets},
                                std::pair{cmd::kSensorPlacement, ChildRow::VKRSensorOffsets}}) {
        ASSERT_TRUE(frame->triggerCommand(command)) << command;
        ASSERT_NE(dialog(row), nullptr) << command;
        ASSERT_TRUE(frame->triggerCommand(command)) << command;
        EXPECT_FALSE(frame->children().isOpen(row)) << command;
    }

    chooser.answer(tmp.file("Saved.Okg"));
    ASSERT_TRUE(frame->triggerCommand(cmd::kExitSaveSettings));
    ASSERT_TRUE(program->exited());
    const std::string saved = test::TempDir::read(tmp.file("Saved.Okg"));
    const size_t section = saved.find("[Nav]");
    ASSERT_NE(section, std::string::npos) << saved;
    const size_t key = saved.find("\nAftOffset=", section);
    ASSERT_NE(key, std::string::npos) << saved.substr(section, 400);
    EXPECT_FLOAT_EQ(std::stof(saved.substr(key + 11)), 12.5f);
}

TEST_F(NavigationDialogsProgramTest, TheCableCounterShowsTheLengthOfTheNextPing) {
    ASSERT_TRUE(frame->triggerCommand(cmd::kLayback));
    ui::ModelessConfigDialog* layback = dialog(ChildRow::LaybackConfiguration);
    ASSERT_NE(layback, nullptr);
    auto* sources = qobject_cast<QComboBox*>(layback->control(laybackctl::kCableOutSource));
    ASSERT_NE(sources, nullptr);
    ASSERT_TRUE(pingUntil([&] { return sources->count() == 11; })) << "the first refresh fills the lists";
    const int lci80 = sources->findText("LCI-80");
    ASSERT_EQ(lci80, 2);
    sources->setCurrentIndex(lci80);
    emit sources->activated(lci80);
    GeneralSettings& general = program->general();
    EXPECT_EQ(general.CableOutSource.load(), 9);
    EXPECT_EQ(general.CableCounterParser.load(), 9);
    ASSERT_TRUE(pingUntil([&] { return !layback->control(laybackctl::kCableOut)->isEnabled(); }));
    EXPECT_TRUE(layback->control(laybackctl::kCableOutSpin)->isHidden());

    ASSERT_TRUE(frame->triggerCommand(cmd::kCableCounter));
    ui::ModelessConfigDialog* readout = dialog(ChildRow::CableCounter);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->windowTitle(), "Cable Counter");
    EXPECT_EQ(readout->control(ui::ChildWindow::kDoneControlId), nullptr) << "a readout has no Done";
    EXPECT_TRUE(frame->commands().isChecked(cmd::kCableCounter));

    // A counter's reading on the program's sonarInputBus, as the cable counter reader posts it.
    const int64_t now = platform::clock().wallUnixMs();
    AuxSensorValueBody body;
    body.seconds = static_cast<int32_t>(now / 1000);
    body.milliseconds = static_cast<int32_t>(now % 1000);
    body.cableOut = 321.5f;
    body.cableOutValid = 1;
    body.secondValue = 1.25f;
    body.secondValueValid = 1;
    ASSERT_EQ(program->network().sonarInputBus().postMessage(
                  makeSensorValueMessage(AuxSensorValueMessage, body, SubsystemLocalSerial, 3, 0), MessageSourceSensor),
              kPostQueued);
    auto shown = [&](int id) { return qobject_cast<QLabel*>(readout->control(id))->text(); };
    ASSERT_TRUE(pingUntil([&] { return shown(cablectl::kLength) == "321.50"; })) << shown(cablectl::kLength).toStdString();
    EXPECT_EQ(shown(cablectl::kSpeed), "1.25");
    // The layback dialog's cable out shows the measured length too.
    ASSERT_TRUE(pingUntil([&] {
        return qobject_cast<ui::ValueBox*>(layback->control(laybackctl::kCableOut))->text() == "  321.50";
    }));

    // Enter ends the readout as its close box does: the next pass closes it and clears the mark.
    QTest::keyClick(readout, Qt::Key_Return);
    ASSERT_TRUE(pingUntil([&] { return !frame->children().isOpen(ChildRow::CableCounter); }));
    EXPECT_FALSE(frame->commands().isChecked(cmd::kCableCounter));
}

TEST_F(NavigationDialogsProgramTest, MotionToleranceAndNavigationSourcesCloseAsTheirTemplatesSay) {
    ASSERT_TRUE(frame->triggerCommand(cmd::kMotionTolerantControl));
    ui::ModelessConfigDialog* motion = dialog(ChildRow::ConfigMotionTolerance);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->windowTitle(), "Motion Tolerant Data");
    EXPECT_EQ(motion->control(ui::ChildWindow::kDoneControlId), nullptr);
    ASSERT_TRUE(pingUntil([&] { return motion->control(motionctl::kReplace)->isVisible(); }));
    QTest::mouseClick(motion->control(motionctl::kReplace), Qt::LeftButton);
    EXPECT_EQ(program->general().MotionTolerantProcessing.load(), 2);
    motion->close();  // the close box
    EXPECT_FALSE(frame->children().keepOpen(ChildRow::ConfigMotionTolerance));
    ASSERT_TRUE(pingUntil([&] { return !frame->children().isOpen(ChildRow::ConfigMotionTolerance); }));

    ASSERT_TRUE(frame->triggerCommand(cmd::kNavigationSources));
    ui::ModelessConfigDialog* sources = dialog(ChildRow::NavigationSourceConfiguration);
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(sources->windowTitle(), "Navigation Sources");
    ASSERT_TRUE(pingUntil([&] { return !sources->control(sourcesctl::kHeaveSource)->isEnabled(); }));
    EXPECT_FALSE(sources->control(sourcesctl::kHeaveChannel)->isEnabled());
    sources->close();  // the close box only hides it
    EXPECT_TRUE(frame->children().keepOpen(ChildRow::NavigationSourceConfiguration));
    EXPECT_FALSE(sources->isVisible());
    ASSERT_TRUE(frame->triggerCommand(cmd::kNavigationSources));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::NavigationSourceConfiguration));
}

}  // namespace
}  // namespace qv
