// A right click on a side-scan waterfall sends the target through the real target link to
// Glimmark's stand-in peer on loopback.

#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/links/TargetLink.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/DisplayState.h"
#include "display/views/CWaterFallView.h"
#include "display/views/SubBottomSlots.h"
#include "display/views/WaterfallSlots.h"
#include "standins/coverage/CoverageStandin.h"
#include "tests/display/targetexport/TargetTestSupport.h"
#include "tests/display/views/SubBottomRecords.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::CoverageStandin;
using standin::CoverageStandinOptions;
using ReceivedMessage = standin::PeerMessage;
using test::bodyValue;
using test::waitUntil;

// Image row r lies at y = kBand + r, so clicks meant for the image add this height.
constexpr int kBand = WaterfallEngine::kBandHeight;

// Starts from the program's own target link settings and replaces just what would tie the test to
// the machine. Port 0 lets the system pick a free port, which SetUp() reads back, and the process
// id in the title keeps parallel test runs apart.
links::CompanionLinkConfig loopbackTargetLink(const COkarn2App& app, const GeneralSettings& general) {
    links::CompanionLinkConfig c = links::companionLinkConfig(links::CompanionConnection::TargetData, app, general);
    c.windowTitle = "GlimmarkExport-test-" + std::to_string(::getpid());
    c.companionWanted = [] { return false; };
    c.connection = [] {
        net::ConnectionSettings lc;
        lc.hostName = "127.0.0.1";
        lc.port = 0;
        return lc;
    };
    c.surveyFolder = [] { return links::SurveyFolderTexts{"C:\\Data\\Run1", "Run1.survey"}; };
    return c;
}

class GlimmarkExport : public ::testing::Test {
protected:
    // The order matters: the link must be listening before its port is known, and the peer needs
    // that port and the link's window title to be created. The view is filled once the connection
    // is up, so a click in a test finds a connected link.
    void SetUp() override {
        ASSERT_EQ(link.start(), 0);
        ASSERT_TRUE(waitUntil([&] { return link.listeningPort() != 0; }));
        CoverageStandinOptions o;
        o.port = link.listeningPort();
        o.title = link.config().windowTitle;
        o.keepAliveIntervalMs = 0;
        o.headerVersion = 14;  // as Glimmark writes
        o.keepAliveSession = SessionNone;
        glimmark = std::make_unique<CoverageStandin>(o);
        ASSERT_TRUE(glimmark->start());
        ASSERT_TRUE(waitUntil([&] { return link.state().connected.load() == 1; }));

        // Starboard view: 300 wide, 200 image rows, 300 lines of 100 samples (newest on top).
        view = std::make_unique<CWaterFallView>(&viewTable, 0);
        view->setSystemType(SystemType{21});
        view->configure(0, 1, 2);
        view->resize(300, 200 + kBand);
        view->show();
        for (uint32_t k = 0; k < 300; ++k) {
            auto record = test::sideScanRecord(k, 1);
            // Added to the aft offset of 3.0 from services(), this gives the 4.25 expected in the
            // start message.
            record->header.layback = 1.25f;
            view->showTrace(*record, doc);
        }
    }
    // The view goes first because its services hold a callback into the link.
    void TearDown() override {
        view.reset();
        link.stop();
    }

    // Fixed settings with a window of 100. The callbacks capture the fixture, so the services must
    // not be used after it is gone.
    TargetExportServices services(bool logging) {
        TargetExportServices s;
        s.settings = [logging] { return TargetExportSettings{logging, 100}; };
        s.navigation = [] {
            NavSettings n;
            n.activeOffsets[kOffsetAft] = 3.0f;
            n.activeOffsets[kOffsetStarboard] = 0.5f;
            return n;
        };
        s.storage = [] {
            StorageControl c;
            c.recordCommand = RecordCommandRecord;
            c.recordFileName = "Line7";
            return c;
        };
        s.send = [this](SonarMessagePtr m) {
            // Counted before the link takes the message, on the caller's side, so a test can check
            // that nothing was sent without waiting for the network.
            ++handedOver;
            return link.enqueue(std::move(m));
        };
        return s;
    }

    // Leaves out the link's own keep-alive and survey folder traffic, which can arrive between
    // target messages and would upset the counts and positions the tests rely on.
    std::vector<ReceivedMessage> targetMessages() const {
        std::vector<ReceivedMessage> out;
        for (ReceivedMessage& m : glimmark->received()) {
            if (m.header.type != KeepAliveMessage && m.header.type != SurveyFolderMessage)
                out.push_back(std::move(m));
        }
        return out;
    }

    // Declared before the link, whose configuration is built from it.
    test::ProgramBasics basics;
    links::TargetLink link{loopbackTargetLink(basics.app, basics.general)};
    std::unique_ptr<CoverageStandin> glimmark;
    WaterfallSlots viewTable;
    DisplayState doc;
    std::unique_ptr<CWaterFallView> view;
    int handedOver = 0;
};

TEST_F(GlimmarkExport, RightClickSendsStartPingsAndEnd) {
    // Logging off, and a left click on the standard edition: nothing.
    view->setTargetExportServices(services(false));
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(50, kBand + 100));
    view->setTargetExportServices(services(true));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, kBand + 100));
    EXPECT_EQ(handedOver, 0);

    // Window 100 around image row 100: rows 150 (oldest) to 50, lines 149 .. 248.
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(50, kBand + 100));
    // The count is complete as soon as the click returns: a start, 100 pings and an end. Arrival
    // at the peer is a separate matter and is waited for below.
    ASSERT_EQ(handedOver, 102);
    ASSERT_TRUE(waitUntil([&] { return targetMessages().size() >= 102; }));
    const std::vector<ReceivedMessage> got = targetMessages();
    // The wait accepts 102 or more, so this check is what catches surplus messages.
    ASSERT_EQ(got.size(), 102u);

    const ReceivedMessage& start = got.front();
    EXPECT_EQ(start.header.type, TargetStartMessage);
    EXPECT_EQ(start.header.session, 240);
    EXPECT_EQ(start.header.commandType, CommandReply);
    // The header carries the subsystem, 20, while the view's system type, 21, goes into the body
    // at offset 32.
    EXPECT_EQ(start.header.subsystem, 20);
    EXPECT_EQ(start.header.channel, 1);
    ASSERT_EQ(start.body.size(), 1392u);
    EXPECT_EQ(bodyValue<uint32_t>(start.body, 0), 100u);
    EXPECT_EQ(bodyValue<uint32_t>(start.body, 4), 1000u + 199u) << "the clicked line";
    // Fitted to 300 % (3 pixels a sample); the left click above was a zero-size drag that
    // scrolled by 50 / 3 samples.
    ASSERT_EQ(view->engine().state().zoom, 300);
    // At 300 % three pixels cover one sample, so x 50 is sample 16 by integer division, plus the
    // scroll. The scroll is read from the engine because the earlier left click changed it.
    EXPECT_EQ(bodyValue<int32_t>(start.body, 8), 50 / 3 + view->engine().state().scrollOffset);
    EXPECT_EQ(bodyValue<int32_t>(start.body, 12), 300);
    EXPECT_EQ(bodyValue<int32_t>(start.body, 16), 1500);
    EXPECT_EQ(bodyValue<int32_t>(start.body, 32), 21);
    EXPECT_EQ(bodyValue<float>(start.body, 100), 4.25f);
    EXPECT_EQ(bodyValue<float>(start.body, 104), 0.5f);
    EXPECT_EQ(start.body[108 + 77], 77) << "grey ramp";
    // The text is read as a zero-terminated string. It is the record file name, since storage()
    // reports a recording in progress.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(start.body.data() + 876)), "Line7");

    for (uint32_t k = 0; k < 100; ++k) {
        const ReceivedMessage& p = got[1 + k];
        ASSERT_EQ(p.header.type, SonarDataMessage);
        EXPECT_EQ(p.header.session, 240);
        EXPECT_EQ(p.header.subsystem, 20);
        // A 240-byte header, then 100 samples widened from one byte to two.
        ASSERT_EQ(p.body.size(), 240u + 200u);
        const uint32_t line = 149 + k;
        EXPECT_EQ(bodyValue<uint32_t>(p.body, 8), 1000u + line);
        EXPECT_EQ(bodyValue<uint32_t>(p.body, 12), 1u);
        EXPECT_EQ(bodyValue<int32_t>(p.body, 232), 20) << "bottom sample";
        EXPECT_EQ(bodyValue<uint16_t>(p.body, 240 + 2 * 7), (7 + line) % 256);
    }
    const ReceivedMessage& end = got.back();
    EXPECT_EQ(end.header.type, TargetEndMessage);
    ASSERT_EQ(end.body.size(), 4u);
    EXPECT_EQ(end.firstWord(), 100);
}

TEST_F(GlimmarkExport, SurveyEditionExportsTheWholeImageOnTheLeftButton) {
    // This edition swaps the buttons: the right one exports nothing and the left one sends the
    // whole image.
    view->setSurveyEdition(true);
    view->setTargetExportServices(services(false));  // whatever target logging says
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(50, kBand + 100));
    EXPECT_EQ(handedOver, 0);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, kBand + 100));
    // The image has 200 rows, but the line at the newest end is left out, so 199 pings go between
    // the start and the end. The configured window of 100 plays no part.
    EXPECT_EQ(handedOver, 1 + 199 + 1);
    ASSERT_TRUE(waitUntil([&] { return targetMessages().size() >= 201; }));
    EXPECT_EQ(targetMessages().back().firstWord(), 199);
}

TEST_F(GlimmarkExport, SubBottomRightClickSendsASubBottomTarget) {
    // A table of its own, declared before the view that keeps to it, so that it is destroyed after
    // the view.
    SubBottomSlots sbSlots;
    CSBWaterFallView sb(&sbSlots);
    sb.setSystemType(SystemType{5});
    sb.resize(161, 101);  // 100 columns of image
    sb.show();
    for (uint32_t k = 0; k < 100; ++k) {
        test::TraceSpec s;
        s.ping = 700 + k;
        s.samples = 100;
        auto record = test::makeTrace(s);
        sb.showTrace(*record, doc);
    }
    // Window 100 on an image 100 wide: every column, the newest (the last end) not exported.
    sb.setTargetExportServices(services(true));
    QTest::mouseClick(&sb, Qt::RightButton, {}, QPoint(49, 10));
    // handedOver is 0 up to here because the fixture's side-scan view gets no click in this test.
    ASSERT_EQ(handedOver, 1 + 99 + 1);
    ASSERT_TRUE(waitUntil([&] { return targetMessages().size() >= 101; }));
    const std::vector<ReceivedMessage> got = targetMessages();
    const ReceivedMessage& start = got.front();
    EXPECT_EQ(start.header.type, TargetStartMessage);
    EXPECT_EQ(start.header.subsystem, 0);
    EXPECT_EQ(start.header.channel, 0);
    ASSERT_EQ(start.body.size(), 1392u);
    EXPECT_EQ(bodyValue<uint32_t>(start.body, 0), 99u);
    // Column x holds ping 700 + x, so the click at x 49 names 749 and the first exported column, x
    // 0, is ping 700.
    EXPECT_EQ(bodyValue<uint32_t>(start.body, 4), 749u);
    EXPECT_EQ(bodyValue<int32_t>(start.body, 12), sb.engine().state().zoom);
    EXPECT_EQ(bodyValue<double>(start.body, 24), 0.0);
    EXPECT_EQ(start.body[36], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(start.body.data() + 876)), "Line7");
    EXPECT_EQ(got[1].header.type, SonarDataMessage);
    EXPECT_EQ(bodyValue<uint32_t>(got[1].body, 8), 700u);
    EXPECT_EQ(got.back().header.type, TargetEndMessage);
    EXPECT_EQ(got.back().firstWord(), 99);
}

}  // namespace
}  // namespace qv
