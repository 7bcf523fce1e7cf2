// The operator's controls in the whole program against the sonar stand-in (type 75, the
// four-frequency sonar): "&Load Configuration ..." while transmitting and recording says at
// once what the load stopped, and the toolbar's Play while a subsystem transmits is refused at
// once and is not kept for later.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <optional>
#include <set>

#include "apps/quorvane/ConfigurationLoadNotice.h"
#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "core/sonarif/SonarIF.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "pages/DiskTransport.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

class OperatorControlsProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        std::filesystem::create_directories(tmp.path() / "rec");
        ASSERT_TRUE(sonar.start());
        settings = test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" + test::topsidePortsAnyFree() +
                   "[Storage]\nRecordDir=" + (tmp.path() / "rec").string() + "\n";
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg", settings);
        program.emplace();
        program->setShutdownWait([](int64_t) {});
        program->setFileChooser(&chooser);
        ASSERT_EQ(program->start({}).result, startup::StartupResult::Run);
        // The configuration went out once the link came up.
        ASSERT_TRUE(waitProcessing([&] { return sonar.receivedCount(standin::SonarPort::Command, PingEnableMessage) > 0; }));
    }
    void TearDown() override {
        if (program && !program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
        program.reset();
        InFolderTest::TearDown();
    }
    static standin::SonarStandinOptions gantorSonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        return options;
    }
    // The low side-scan frequency on or off, as its toolbar button does, until the sonar follows.
    void transmitLow(bool on) {
        program->sonar()->changeSlot(1, [&](SubsystemConfig& c) {
            c.SonarOn = on ? 1 : 0;
        });
        program->sonar()->heartbeat();
        ASSERT_TRUE(waitProcessing([&] { return sonar.model().pingOn(20) == on; }));
    }
    std::vector<platform::MessageBoxRecord> loadBoxes() const {
        std::vector<platform::MessageBoxRecord> boxes;
        for (const platform::MessageBoxRecord& box : platform::MessageBoxService::instance().records())
            if (box.caption == kLoadStoppedCaption) boxes.push_back(box);
        return boxes;
    }

    standin::SonarStandin sonar{gantorSonar()};
    std::string settings;
    ui::ScriptedFileChooser chooser;
    std::optional<Program> program;
};

// A load of a configuration while transmitting and recording: the loaded configuration leaves
// every transmitter off and recording stopped, and the operator is told so when the command
// returns; a load while nothing runs says nothing. A cancelled choice loads nothing.
TEST_F(OperatorControlsProgramTest, LoadConfigurationSaysAtOnceWhatItStopped) {
    CMainFrame& frame = *program->mainFrame();
    tmp.write("Loaded.Okg", settings);

    chooser.answer(tmp.file("Loaded.Okg"));
    ASSERT_TRUE(frame.triggerCommand(cmd::kLoadConfiguration));
    EXPECT_TRUE(loadBoxes().empty()) << "nothing ran, nothing stopped";

    struct Case {
        bool transmitting;
        bool recording;
        const char* text;
    };
    const Case cases[] = {
        {true, true,
         "The loaded configuration switched transmission off and stopped recording. Switch them on again to go on."},
        {true, false, "The loaded configuration switched transmission off. Switch it on again to go on."},
        {false, true, "The loaded configuration stopped recording. Start it again to go on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::MessageBoxService::instance().clearRecords();
        if (c.transmitting) {
            transmitLow(true);
        }
        if (c.recording) {
            ASSERT_TRUE(frame.triggerCommand(cmd::kRecord));
        }
        ASSERT_EQ(program->storage().getStorageControl().recordCommand == RecordCommandRecord, c.recording);
        sonar.clearReceived();

        // Cancelled: nothing is loaded, nothing stops, nothing is said.
        chooser.answer(std::nullopt);
        ASSERT_TRUE(frame.triggerCommand(cmd::kLoadConfiguration));
        EXPECT_TRUE(loadBoxes().empty());
        EXPECT_EQ(program->sonar()->getSubsystemConfig(1).SonarOn != 0, c.transmitting);

        chooser.answer(tmp.file("Loaded.Okg"));
        ASSERT_TRUE(frame.triggerCommand(cmd::kLoadConfiguration));
        const std::vector<platform::MessageBoxRecord> boxes = loadBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(program->sonar()->getSubsystemConfig(1).SonarOn, 0);
        EXPECT_EQ(program->storage().getStorageControl().recordCommand, RecordCommandStop);
        if (c.transmitting) {
            EXPECT_TRUE(waitProcessing([&] { return !sonar.model().pingOn(20); })) << "the sonar was told";
        }
    }
}

// Play on the toolbar while a frequency transmits: greyed, and a press is refused at once and
// stores nothing, so switching transmission off later starts no playback (before, the press was
// kept, and transmission off brought "File Error" for the default file and its chooser). The
// Disk page's own transport refuses as well; once nothing transmits Play acts again.
TEST_F(OperatorControlsProgramTest, PlayWhileTransmittingIsRefusedAtOnceAndNotKept) {
    CMainFrame& frame = *program->mainFrame();
    DiskTransport* disk = program->diskPage().page();
    ASSERT_NE(disk, nullptr);
    transmitLow(true);

    MainFrameProbe::updateOnTick(frame);
    EXPECT_FALSE(frame.commands().isEnabled(cmd::kPlayback));
    EXPECT_FALSE(frame.commands().isEnabled(cmd::kFastForward));
    EXPECT_FALSE(frame.triggerCommand(cmd::kPlayback));
    EXPECT_EQ(program->storage().getStorageControl().playbackCommand, PlaybackStop);
    disk->OnPlay();
    EXPECT_EQ(program->storage().getStorageControl().playbackCommand, PlaybackStop);
    EXPECT_EQ(program->storage().getStorageControl().playing, 0);

    transmitLow(false);
    MainFrameProbe::updateOnTick(frame);
    EXPECT_TRUE(frame.commands().isEnabled(cmd::kPlayback));
    EXPECT_EQ(program->storage().getStorageControl().playbackCommand, PlaybackStop) << "the refused press was kept";
    EXPECT_TRUE(chooser.requests().empty());
    EXPECT_TRUE(frame.triggerCommand(cmd::kPlayback));
    EXPECT_EQ(program->storage().getStorageControl().playbackCommand, PlaybackPlay);
}

}  // namespace
}  // namespace qv
