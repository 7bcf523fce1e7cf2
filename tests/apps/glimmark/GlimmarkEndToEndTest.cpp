// A saved target in the outside-system mode, in-process: every file and message the save
// leaves, each read by an independent reader.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <regex>

#include "common/messages/MessageTypes.h"
#include "common/serial/SerialDevicePath.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "standins/coverage/CoverageStandin.h"
#include "targets/views/TargetViewsPanel.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/targets/support/ExportFixture.h"
#include "tests/targets/support/GlimmarkRig.h"
#include "tests/targets/support/LogParser.h"
#include "tests/targets/support/SentenceText.h"
#include "tests/targets/support/TargetFileDecoder.h"

namespace qv::glimmark {
namespace {

namespace fs = std::filesystem;
using test::run;

// XORs the characters between '$' and '*' and compares the result with the two hex digits after
// the star. For "$AB*03" that is 0x41 ^ 0x42 = 0x03, so the sentence is valid. An empty text, a
// text that does not begin with '$' or one without a star is invalid.
bool checksumValid(const std::string& sentence) {
    const size_t star = sentence.find('*');
    if (sentence.empty() || sentence[0] != '$' || star == std::string::npos) return false;
    int sum = 0;
    // The cast keeps a character above 0x7F from being sign-extended, which would set bits of sum
    // that two hex digits cannot match.
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    return std::stoi(sentence.substr(star + 1, 2), nullptr, 16) == sum;
}

using test::withChecksum;

// The program in the outside-system mode (VARDON 1) with its serial port on a pseudo-terminal
// and a coverage client listening for notices.
class OutsideSystemRun : public ::testing::Test {
protected:
    // The order matters: the folder and the old flag file exist before the program starts, the
    // client needs the program's listening port, and the serial port must be open before a test
    // sends to it.
    void SetUp() override {
        platform::MessageBoxService::instance().setRecording(true);
        fs::create_directories(nfs);
        folder.write("nfs/flag", "left from an earlier run");
        // Port 4 here matches the number given to the pseudo-terminal below, and DevicePrefix
        // leads the program to that device in the test's own folder.
        rig = std::make_unique<test::GlimmarkRig>(
            "VARDON=1\nLogHeaders=1\nLogRemarks=1\nLogPingNumber=1\nnalvoTargetLogName=" + nfs +
                "/target.data\nnalvoImageFilename=" + nfs + "/target.tiff\nnalvoFlagFilename=" + nfs +
                "/flag\n[OUTPUTSERIAL]\nport=4\ninterval=5\n[SerialPorts]\nDevicePrefix=" +
                test::PseudoTerminalPort::prefixFor(folder.path()) + "\n",
            &folder);
        ASSERT_EQ(rig->start(), 0);
        EXPECT_FALSE(fs::exists(nfs + "/flag"));  // the start-up deletes it
        // The port number reads 0 until the program listens, so the client's options cannot be
        // filled in earlier.
        ASSERT_TRUE(rig->waitFor([&] { return rig->program->coverage().listeningPort() != 0; }));
        standin::CoverageStandinOptions o;
        o.port = rig->program->coverage().listeningPort();
        o.holdPresence = false;
        o.keepAliveIntervalMs = 0;
        client = std::make_unique<standin::CoverageStandin>(o);
        ASSERT_TRUE(client->start());
        ASSERT_TRUE(rig->waitFor([&] { return rig->program->serialOutput().controller()->portOpen(); }));
    }
    // Also runs when an ASSERT ended SetUp early, so the client may not exist yet. The device
    // prefix and the recording mode are not members of the fixture and would otherwise carry over
    // into the next test.
    void TearDown() override {
        if (client) client->stop();
        setSerialDevicePrefix("");
        platform::MessageBoxService::instance().setRecording(false);
    }
    // Looks through all messages received so far at each poll, so a notice that came before this
    // call counts too.
    bool noticeReceived() {
        return rig->waitFor([&] {
            for (const auto& m : client->received()) {
                if (m.header.type == TargetNoticeMessage) return true;
            }
            return false;
        });
    }
    // Collects what the program wrote to the serial line until a line end has come. A sentence may
    // arrive in pieces, so they are joined in got. If the wait runs out, the part received is
    // returned and the caller's checks fail with that text shown.
    std::string sentence() {
        std::string got;
        rig->waitFor([&] {
            got += device.receive(10);
            return got.find("\r\n") != std::string::npos;
        });
        return got;
    }

    // Declared first because device and nfs are built from its path. Members are destroyed in
    // reverse order, so the client and the program go before the device and the folder they use.
    test::TempDir folder;
    test::PseudoTerminalPort device{folder.path(), 4};
    const std::string nfs = folder.file("nfs");
    std::unique_ptr<test::GlimmarkRig> rig;
    std::unique_ptr<standin::CoverageStandin> client;
};

TEST_F(OutsideSystemRun, SaveLeavesEveryFileAndMessage) {
    // The local reference hides the fixture's pointer of the same name, so the test can write
    // rig.start() style calls throughout.
    test::GlimmarkRig& rig = *this->rig;
    // The receiving side names the next target first.
    device.send(withChecksum("XXTID,ALPHA,25"));
    // The sentence is taken in while waitFor polls. This is an ASSERT because the file names
    // further down contain the number 25.
    ASSERT_TRUE(rig.waitFor([&] { return rig.program->settings().nextTarget == 25; }));
    EXPECT_EQ(rig.program->settings().nalvoTargetName, "ALPHA");

    ASSERT_TRUE(rig.arrive());
    auto& panel = dynamic_cast<TargetViewsPanel&>(rig.window().viewPanel());
    // The view's size is noted before the save, to be compared with the decoded JPEG.
    const int w = panel.views().mainView().width();
    const int h = panel.views().mainView().height();
    ASSERT_GT(w, 0);
    // The markup must come out escaped in the report page. The comma is there for the logs: with
    // LogRemarks=1 it must not give one line more fields than the other, as splitFields counts
    // them.
    rig.window().remarksEdit()->setPlainText("<b>wreck</b>, upright");
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));

    const std::string name = "Target-1-25";
    auto tgt = test::decodeTargetFile(rig.targetFile(name + ".tgt"));
    ASSERT_TRUE(tgt);
    EXPECT_EQ(tgt->state, 8u);
    EXPECT_EQ(tgt->targetNumber, 25);
    EXPECT_EQ(tgt->tidName, "ALPHA");

    int status = -1;
    // The JPEG is checked by outside tools, so an error shared by the program's own writer and
    // reader would still show.
    const std::string info = run("jpeginfo -c '" + rig.targetFile(name + ".jpg") + "'", &status);
    EXPECT_EQ(status, 0) << info;
    const test::Ppm ppm = test::readPpm(run("djpeg -pnm '" + rig.targetFile(name + ".jpg") + "'"));
    EXPECT_EQ(ppm.width, w);
    EXPECT_EQ(ppm.height, h);

    const std::string html = test::TempDir::read(rig.targetFile(name + ".htm"));
    EXPECT_NE(html.find("<TITLE>Target-1-25</TITLE>\r\n"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;wreck&lt;/b&gt;, upright"), std::string::npos);
    EXPECT_NE(html.find("</HTML>\r\n"), std::string::npos);

    // Both log forms hold three lines after one save. The last two must split into the same number
    // of fields, or values would stand under the wrong names.
    for (const char* log : {"TargetLog.txt.txt", "TargetLog.txt.csv"}) {
        bool ok = false;
        const auto lines = test::logLines(test::TempDir::read(folder.file(log)), ok);
        EXPECT_TRUE(ok) << log;
        ASSERT_EQ(lines.size(), 3u) << log;
        EXPECT_EQ(test::splitFields(lines[1]).size(), test::splitFields(lines[2]).size()) << log;
        EXPECT_NE(lines[2].find(" 1012,"), std::string::npos) << lines[2];
    }

    const std::string dump = run("tiffdump '" + nfs + "/target.tiff'", &status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_EQ(fs::file_size(nfs + "/target.tiff"), 41694u);
    const std::string line = test::TempDir::read(nfs + "/target.data");
    // In this regex grammar '.' matches neither CR nor LF, so the text from ALPHA to the end has
    // to be a single line closed by CR LF.
    EXPECT_TRUE(std::regex_search(line, std::regex("^ALPHA,25,[0-9/ ]+,[0-9:]+,.*,target.tiff,.*\r\n$"))) << line;

    const std::string sent = sentence();
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // sentence.
    EXPECT_EQ(sent.rfind("$XKTRG,ALPHA,", 0), 0u) << sent;
    EXPECT_TRUE(checksumValid(sent)) << sent;
    EXPECT_TRUE(noticeReceived());
    // The settings are read from the file after the shutdown, which is when they are expected
    // there. The save moved the next number on from 25 to 26.
    rig.window().close();
    rig.program->shutdown();
    const std::string ini = test::TempDir::read(folder.file("target.ini"));
    EXPECT_NE(ini.find("NextTarget=26"), std::string::npos) << ini;
    EXPECT_NE(ini.find("nalvoTargetName=ALPHA"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[OUTPUTSERIAL]"), std::string::npos);
}

TEST_F(OutsideSystemRun, AnIncompleteTargetIsSavedWithoutAPicture) {
    test::GlimmarkRig& rig = *this->rig;
    // A complete target comes first, so that there is a drawn picture which could wrongly be saved
    // for the next one.
    ASSERT_TRUE(rig.arrive());
    auto& panel = dynamic_cast<TargetViewsPanel&>(rig.window().viewPanel());
    ASSERT_TRUE(panel.views().mainDrawn());
    test::ScriptedTarget incomplete;
    incomplete.endCount = incomplete.pings + 1;  // one more announced than sent
    ASSERT_TRUE(rig.arrive(incomplete));
    ASSERT_EQ(rig.workflow().shownTarget()->record.state, StateStoredIncomplete);
    ASSERT_FALSE(panel.views().mainDrawn());

    // The name is built before the save, because saving moves nextTarget on.
    const std::string name = "Target-1-" + std::to_string(rig.program->settings().nextTarget);
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    auto tgt = test::decodeTargetFile(rig.targetFile(name + ".tgt"));
    ASSERT_TRUE(tgt);
    EXPECT_EQ(tgt->state, 8u);
    // No picture of its own: no JPEG, no report page, no outside-system image (before, the
    // previous target's picture and mark were written under this target's name).
    EXPECT_FALSE(fs::exists(rig.targetFile(name + ".jpg")));
    EXPECT_FALSE(fs::exists(rig.targetFile(name + ".htm")));
    // The folder is new for each test, so an image here could come only from this save.
    EXPECT_FALSE(fs::exists(nfs + "/target.tiff"));
    // The rest of the save goes on, with image size 0.
    for (const char* log : {"TargetLog.txt.txt", "TargetLog.txt.csv"}) {
        bool ok = false;
        const auto lines = test::logLines(test::TempDir::read(folder.file(log)), ok);
        EXPECT_TRUE(ok) << log;
        EXPECT_EQ(lines.size(), 3u) << log;
    }
    const std::string line = test::TempDir::read(nfs + "/target.data");
    EXPECT_TRUE(std::regex_search(line, std::regex(",target.tiff,0.000,0,"))) << line;
    const std::string sent = sentence();
    EXPECT_EQ(sent.rfind("$XKTRG,", 0), 0u) << sent;
    EXPECT_TRUE(checksumValid(sent)) << sent;
    EXPECT_TRUE(noticeReceived());
}

TEST_F(OutsideSystemRun, ALineFullOfZerosLeavesThePortListeningAndATidNameSurvivesARestart) {
    // A break condition or an idle line read as zero bytes, more than the receive ring holds.
    device.send(std::string(5000, '\0') + withChecksum("XXTID,ALPHA,25"));
    ASSERT_TRUE(rig->waitFor([&] { return rig->program->settings().nextTarget == 25; }));
    EXPECT_EQ(rig->program->settings().nalvoTargetName, "ALPHA");

    // A name longer than 21 characters sets nothing: no number is read from inside it. The
    // PEE sentence after it shows that the port has read past it.
    device.send(withChecksum("XXTID,WRECK-NORTH-SECTOR-0012,25") + withChecksum("XXPEE,12.5,3.0,45"));
    // The third PEE value is 45, which a float holds exactly, so comparing with == is sound.
    ASSERT_TRUE(rig->waitFor([&] { return rig->program->serialValues().current().peeValues[2] == 45.0f; }));
    EXPECT_EQ(rig->program->serialValues().current().tidName, "ALPHA");
    EXPECT_EQ(rig->program->settings().nextTarget, 25);
    EXPECT_EQ(rig->program->settings().nalvoTargetName, "ALPHA");

    const std::string longest = "ABCDEFGHIJKLMNOPQRSTU";  // 21 characters, the most a TID sets
    // The number 40 differs from the current 25, so the wait below can end only through this
    // sentence.
    device.send(withChecksum("XXTID," + longest + ",40"));
    ASSERT_TRUE(rig->waitFor([&] { return rig->program->settings().nextTarget == 40; }));
    rig->window().close();
    rig->program->shutdown();
    // The first program is destroyed before the second is built. Assigning straight from
    // make_unique would construct the new one while the old one still existed.
    rig.reset();

    // The second run uses the same folder, so the name it starts with is the one the first run
    // stored there.
    rig = std::make_unique<test::GlimmarkRig>("", &folder);
    ASSERT_EQ(rig->start(), 0);
    EXPECT_EQ(rig->program->settings().nalvoTargetName, longest);
    ASSERT_TRUE(rig->arrive());
    // The restored name must also reach a target that arrives before any new TID sentence.
    EXPECT_EQ(rig->workflow().shownTarget()->serial.tidNameText(), longest);
}

}  // namespace
}  // namespace qv::glimmark
