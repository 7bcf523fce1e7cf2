// The recording configuration dialog in the running program against the sonar stand-in, on
// the demo's type (the combined SEG-Y variant), recording from start-up: "&Record" opens it
// with the format options locked while the recording runs, and a maximum file size of 1 typed
// into it makes the recorder start a new file after 1 MB of pings. And the printer dialog on a
// side-scan type: "&Printer" opens it, and the address and port typed there are where the
// print worker connects once printing is on; the image capture commands open one dialog per
// capture channel.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "apps/quorvane/Program.h"
#include "common/messages/SubsystemNumbers.h"
#include "dialogs/recording/ConfigRecord.h"
#include "dialogs/recording/HardCopyDialogs.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "standins/printer/PrinterStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/NoteBeside.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

namespace c = recordctl;

class RecordingDialogsProgramTest : public test::InFolderTest {
protected:
    int recordedFiles() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path() / "rec"))
            count += entry.path().extension() == ".okd";
        return count;
    }
};

TEST_F(RecordingDialogsProgramTest, RecordOpensTheCombinedDialogAndItsFileSizeReachesTheRecorder) {
    std::filesystem::create_directories(tmp.path() / "rec");
    standin::SonarStandin sonar({.model = {.sonarType = 42}});  // the sonar type 75 takes
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg",
              test::sonarLinkSections(sonar) + test::topsidePortsAnyFree() + "[Storage]\nRecordDir=" + (tmp.path() / "rec").string() +
                  "\nRecordAtStart=1\n");
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);

    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    ASSERT_TRUE(waitProcessing([&] {
        pinger.step(now += 100);
        return program.storage().getStorageStatus().recordState == StorageStatus::kRecording && recordedFiles() == 1;
    }));

    ASSERT_TRUE(frame->triggerCommand(cmd::kRecordConfiguration));
    auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigRecordCombined));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Configure Recording");
    EXPECT_NE(dynamic_cast<ConfigRecordCombined*>(&dialog->model()), nullptr);
    // The frame's periodic pass locks the format options of the running recording.
    ASSERT_TRUE(waitProcessing([&] {
        return frame->children().window(ChildRow::ConfigRecordCombined) != dialog || !dialog->control(c::kSegy)->isEnabled();
    }));
    ASSERT_EQ(frame->children().window(ChildRow::ConfigRecordCombined), dialog);
    EXPECT_FALSE(dialog->control(c::kAscii)->isEnabled());
    EXPECT_FALSE(dialog->control(c::kXtf)->isEnabled());
    // The greyed options say why, in the dialog itself.
    auto* lockNote = qobject_cast<QLabel*>(dialog->control(c::kLockNote));
    ASSERT_NE(lockNote, nullptr);
    EXPECT_TRUE(lockNote->isVisible());
    EXPECT_EQ(lockNote->text(), c::kLockNoteText);
    // Shown whole: as high as its wrapped lines need, and nothing of it cut off by the window
    // (in a dialog too tall for the room between the main window's bars, which scrolls, once
    // scrolled to).
    const auto shownWhole = [&] {
        if (auto* scrolled = dialog->findChild<QScrollArea*>("scrolledContents", Qt::FindDirectChildrenOnly))
            scrolled->ensureWidgetVisible(lockNote, 0, 0);
        return lockNote->height() >= lockNote->heightForWidth(lockNote->width()) &&
               lockNote->visibleRegion().boundingRect() == lockNote->rect();
    };
    EXPECT_TRUE(waitProcessing(shownWhole)) << lockNote->width() << "x" << lockNote->height() << ", needs "
                                            << lockNote->heightForWidth(lockNote->width()) << " high";
    EXPECT_FALSE(dialog->control(c::kMatchNames)->isVisible()) << "neither bathymetric check on the demo's type";
    EXPECT_FALSE(dialog->control(c::kStave)->isVisible());
    EXPECT_EQ(dialog->control(c::kMaxSize)->toolTip(), "Maximum Recording File Size [1 - 51200]");

    auto* box = qobject_cast<ui::ValueBox*>(dialog->control(c::kMaxSize));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    box->selectAll();
    QTest::keyClicks(box, "1");
    box->commit();
    EXPECT_EQ(program.storage().getStorageControl().maxRecordSize, 1);
    EXPECT_EQ(box->text(), "   1");

    ASSERT_TRUE(waitProcessing(
        [&] {
            pinger.step(now += 100);
            return recordedFiles() >= 2;
        },
        60'000))
        << "a new file after 1 MB: " << program.storage().getStorageStatus().statusText << " " << now;

    // The recording stops: the options come back and the word goes.
    program.storage().modifyControl(
        [](StorageControl& control) { control.recordCommand = RecordCommandStop; });
    ASSERT_TRUE(waitProcessing([&] { return dialog->control(c::kSegy)->isEnabled(); }));
    EXPECT_FALSE(lockNote->isVisible());

    ASSERT_TRUE(frame->triggerCommand(cmd::kRecordConfiguration));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::ConfigRecordCombined));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The printer's port box in the running program, printing to the printer stand-in: a port it
// does not take, or text without a number, is refused with a word beside the box, which shows
// the port in force again, and so is an address that does not resolve; the port or address in
// force typed again (or Enter pressed once more) leaves the printer as it is, connected once; a
// port from 100 is taken.
TEST_F(RecordingDialogsProgramTest, ThePrinterPortSaysWhyItRefusesAndTheSamePortDoesNotReconnect) {
    standin::PrinterStandin chart({.type = 5});
    ASSERT_TRUE(chart.start());
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg",
              "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree() +
                  "[Print0]\nType=5\nHostName=127.0.0.1\nBasePort=" + std::to_string(chart.port()) +
                  "\n");
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    program.printer().modifyEdited([](HardCopyFormat& f) { f.Enabled = 1; });
    program.printer().applyState();
    ASSERT_TRUE(waitProcessing([&] { return chart.connectionsAccepted() == 1; }, 30'000));

    ASSERT_TRUE(frame->triggerCommand(cmd::kPrinterConfiguration));
    auto* dialog =
        dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigPrintMP));
    ASSERT_NE(dialog, nullptr);
    dialog->refresh();
    const QString inForce = QString::asprintf("%5i", chart.port());
    auto* port = qobject_cast<QLineEdit*>(dialog->control(hardcopyctl::kPort));
    auto* address = qobject_cast<QLineEdit*>(dialog->control(hardcopyctl::kHostName));
    ASSERT_NE(port, nullptr);
    ASSERT_NE(address, nullptr);
    ASSERT_EQ(port->text(), inForce);
    // Whether the print worker was told to reconnect: its hand-over resets the edited
    // record's text scales, which a mark set before each entry shows.
    auto markScales = [&] {
        program.printer().modifyEdited([](HardCopyFormat& f) { f.TextScaleAcross = 3; });
    };
    auto handedOver = [&] { return program.printer().edited().TextScaleAcross != 3; };
    struct Entry {
        QLineEdit* box;
        std::string typed;
        bool twice;        // Enter pressed again
        const char* word;  // the start of the word beside the box; null: none
    };
    const std::string same = std::to_string(chart.port());
    const Entry entries[] = {
        {port, "70000", false, "Outside 100 to 65000"},
        {port, "port", false, ui::FormModel::kNotANumber},
        {port, same, true, nullptr},
        {port, " " + same + " ", false, nullptr},
        {address, "127.0.0.1", true, nullptr},
        {address, "300.1.2.3", false, "Address \"300.1.2.3\" refused"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.typed);
        markScales();
        e.box->setFocus();
        e.box->selectAll();
        QTest::keyClicks(e.box, QString::fromStdString(e.typed));
        QTest::keyClick(e.box, Qt::Key_Return);
        if (e.twice) QTest::keyClick(e.box, Qt::Key_Return);
        dialog->refresh();
        EXPECT_FALSE(handedOver()) << "the printer in force is left as it is";
        EXPECT_EQ(program.printer().handedOver().BasePort, chart.port());
        if (e.box == port) {
            EXPECT_EQ(port->text(), inForce) << "the port in force, not what was refused";
        } else {
            EXPECT_EQ(address->text(), "127.0.0.1") << "the address in force, not what was refused";
        }
        const std::optional<QString> word = test::noteBeside(*e.box);
        if (e.word) {
            ASSERT_TRUE(word);
            EXPECT_TRUE(word->startsWith(QString::fromLatin1(e.word))) << word->toStdString();
        } else {
            EXPECT_FALSE(word) << word.value_or(QString()).toStdString();
        }
    }
    EXPECT_EQ(chart.connectionsAccepted(), 1);

    // A port below 500 is a printer's port like any other.
    markScales();
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "300");
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_TRUE(handedOver());
    EXPECT_EQ(program.printer().handedOver().BasePort, 300);
    EXPECT_EQ(port->text(), "  300");
    EXPECT_FALSE(test::noteBeside(*port));
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(RecordingDialogsProgramTest, PrinterOpensItsDialogAndThePortTypedThereIsWhereThePrinterConnectsAndCapturesOpenPerChannel) {
    standin::PrinterStandin chart({.type = 5});
    ASSERT_TRUE(chart.start());
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);

    ASSERT_TRUE(frame->triggerCommand(cmd::kPrinterConfiguration));
    auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigPrintMP));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Configure Printers");
    EXPECT_EQ(dialog->control(hardcopyctl::kPort)->toolTip(), "Network Printer's Network Port");
    const auto type = [&](int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(dialog->control(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type(hardcopyctl::kHostName, "127.0.0.1");
    type(hardcopyctl::kPort, std::to_string(chart.port()));
    EXPECT_EQ(program.printer().edited().BasePort, chart.port());
    EXPECT_EQ(chart.connectionsAccepted(), 0) << "printing is still off";

    // What the printer page does when the operator switches printing on.
    program.printer().modifyEdited([](HardCopyFormat& f) { f.Enabled = 1; });
    program.printer().applyState();
    ASSERT_TRUE(waitProcessing([&] { return chart.connectionsAccepted() >= 1; }, 30'000));

    ASSERT_TRUE(frame->triggerCommand(cmd::kPrinterConfiguration));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::ConfigPrintMP));

    // The image capture commands open one dialog per capture channel.
    ASSERT_TRUE(frame->triggerCommand(cmd::kImageCaptureSidescanLow));
    ASSERT_TRUE(frame->triggerCommand(cmd::kImageCaptureSidescanHigh));
    for (int channel : {2, 3}) {
        auto* capture =
            dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigImageCapture, channel));
        ASSERT_NE(capture, nullptr) << channel;
        EXPECT_EQ(dynamic_cast<ConfigImageCapture&>(capture->model()).channel(), channel);
        EXPECT_EQ(capture->windowTitle(),
                  channel == 2 ? "Sidescan Low Image Capture Configuration" : "Sidescan High Image Capture Configuration");
    }
    auto* low = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::ConfigImageCapture, 2));
    ASSERT_TRUE(waitProcessing([&] { return low->control(hardcopyctl::kSlantRange)->isVisible(); }));
    qobject_cast<QAbstractButton*>(low->control(hardcopyctl::kDepthScale))->click();
    EXPECT_EQ(program.imageCapture().edited(2).format.DepthScaleRemoval, 1);
    EXPECT_EQ(program.imageCapture().edited(3).format.DepthScaleRemoval, 0);
    ASSERT_TRUE(frame->triggerCommand(cmd::kImageCaptureSidescanLow));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::ConfigImageCapture, 2));
    EXPECT_TRUE(frame->children().isOpen(ChildRow::ConfigImageCapture, 3)) << "each channel has its own flag";
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
