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
#include "tests/targets/support/TargetFileDecoder.h"

namespace qv::glimmark {
namespace {

namespace fs = std::filesystem;
using test::run;

bool checksumValid(const std::string& sentence) {
    const size_t star = sentence.find('*');
    if (sentence.empty() || sentence[0] != '$' || star == std::string::npos) return false;
    int sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    return std::stoi(sentence.substr(star + 1, 2), nullptr, 16) == sum;
}

TEST(GlimmarkEndToEnd, SaveLeavesEveryFileAndMessage) {
    platform::MessageBoxService::instance().setRecording(true);
    test::TempDir folder;
    test::PseudoTerminalPort device(folder.path(), 4);
    const std::string nfs = folder.file("nfs");
    fs::create_directories(nfs);
    folder.write("nfs/flag", "left from an earlier run");
    test::GlimmarkRig rig("VARDON=1\nLogHeaders=1\nLogRemarks=1\nLogPingNumber=1\nnalvoTargetLogName=" + nfs +
                              "/target.data\nnalvoImageFilename=" + nfs + "/target.tiff\nnalvoFlagFilename=" + nfs +
                              "/flag\n[OUTPUTSERIAL]\nport=4\ninterval=5\n[SerialPorts]\nDevicePrefix=" +
                              test::PseudoTerminalPort::prefixFor(folder.path()) + "\n",
                          &folder);
    ASSERT_EQ(rig.start(), 0);
    EXPECT_FALSE(fs::exists(nfs + "/flag"));  // the start-up deletes it
    ASSERT_TRUE(rig.waitFor([&] { return rig.program->coverage().listeningPort() != 0; }));
    standin::CoverageStandinOptions o;
    o.port = rig.program->coverage().listeningPort();
    o.holdPresence = false;
    o.keepAliveIntervalMs = 0;
    standin::CoverageStandin client(o);
    ASSERT_TRUE(client.start());

    // The receiving side names the next target first.
    int sum = 0;
    for (char c : std::string("XXTID,ALPHA,25")) sum ^= c;
    char tid[40];
    std::snprintf(tid, sizeof tid, "$XXTID,ALPHA,25*%02X\r\n", sum);
    ASSERT_TRUE(rig.waitFor([&] { return rig.program->serialOutput().controller()->portOpen(); }));
    device.send(tid);
    ASSERT_TRUE(rig.waitFor([&] { return rig.program->settings().nextTarget == 25; }));
    EXPECT_EQ(rig.program->settings().nalvoTargetName, "ALPHA");

    ASSERT_TRUE(rig.arrive());
    auto& panel = dynamic_cast<TargetViewsPanel&>(rig.window().viewPanel());
    const int w = panel.views().mainView().width();
    const int h = panel.views().mainView().height();
    ASSERT_GT(w, 0);
    rig.window().remarksEdit()->setPlainText("<b>wreck</b>, upright");
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));

    const std::string name = "Target-1-25";
    auto tgt = test::decodeTargetFile(rig.targetFile(name + ".tgt"));
    ASSERT_TRUE(tgt);
    EXPECT_EQ(tgt->state, 8u);
    EXPECT_EQ(tgt->targetNumber, 25);
    EXPECT_EQ(tgt->tidName, "ALPHA");

    int status = -1;
    const std::string info = run("jpeginfo -c '" + rig.targetFile(name + ".jpg") + "'", &status);
    EXPECT_EQ(status, 0) << info;
    const test::Ppm ppm = test::readPpm(run("djpeg -pnm '" + rig.targetFile(name + ".jpg") + "'"));
    EXPECT_EQ(ppm.width, w);
    EXPECT_EQ(ppm.height, h);

    const std::string html = test::TempDir::read(rig.targetFile(name + ".htm"));
    EXPECT_NE(html.find("<TITLE>Target-1-25</TITLE>\r\n"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;wreck&lt;/b&gt;, upright"), std::string::npos);
    EXPECT_NE(html.find("</HTML>\r\n"), std::string::npos);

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
    EXPECT_TRUE(std::regex_search(line, std::regex("^ALPHA,25,[0-9/ ]+,[0-9:]+,.*,target.tiff,.*\r\n$"))) << line;

    std::string sentence;
    ASSERT_TRUE(rig.waitFor([&] {
        sentence += device.receive(10);
        return sentence.find("\r\n") != std::string::npos;
    }));
    EXPECT_EQ(sentence.rfind("$XKTRG,ALPHA,", 0), 0u) << sentence;
    EXPECT_TRUE(checksumValid(sentence)) << sentence;

    ASSERT_TRUE(rig.waitFor([&] {
        for (const auto& m : client.received()) {
            if (m.header.type == TargetNoticeMessage) return true;
        }
        return false;
    }));
    client.stop();
    rig.window().close();
    rig.program->shutdown();
    const std::string ini = test::TempDir::read(folder.file("target.ini"));
    EXPECT_NE(ini.find("NextTarget=26"), std::string::npos) << ini;
    EXPECT_NE(ini.find("nalvoTargetName=ALPHA"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[OUTPUTSERIAL]"), std::string::npos);
    setSerialDevicePrefix("");
    platform::MessageBoxService::instance().setRecording(false);
}

}  // namespace
}  // namespace qv::glimmark
