// The display tick without its window: draining the display queue, the every-second-tick page
// refresh, the per-tick frame, serial-output and redraw steps (the sonar facade's heartbeat is
// not the tick's), and a
// record whose showing fails.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/window/DisplayDocumentLink.h"
#include "display/window/DisplayWindowCore.h"
#include "display/window/FloatingFrameLink.h"
#include "display/window/MainFrameLink.h"
#include "display/window/SerialOutputLink.h"
#include "display/window/PulseTableVersions.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"

namespace qv {
namespace {

using Log = std::vector<std::string>;

// Stands in for the document the tick drains into. A negative mark number is how the tests ask for
// a showing that fails, and the mark is stored before the throw, so shown lists failed attempts as
// well as successful ones.
class FakeDocument final : public DisplayDocumentLink {
public:
    explicit FakeDocument(Log& log) : log_(log) {}
    // The record is owned by the parameter, so it is destroyed both on a normal return and while
    // the exception unwinds. The live-count checks in the tests rest on this.
    void showRecord(std::unique_ptr<DisplayMessage> record) override {
        shown.push_back(record->markNumber);
        if (record->markNumber < 0) throw std::runtime_error("cannot show");
        // Runs while the tick is still in the middle of draining, which lets a test start a second
        // tick from inside the first.
        if (onShow) onShow();
    }
    void applySettings() override { ++applied; }
    void redrawViews() override { log_.push_back("redraw"); }
    SerialOutputValues latestSerialValues() const override { return values; }
    void loadSettings() override { log_.push_back("document"); }

    std::vector<int> shown;
    int applied = 0;
    SerialOutputValues values;
    std::function<void()> onShow;

private:
    Log& log_;
};

class FakeSonar final : public PulseTableVersions {
public:
    // The slot indexes an array of four, so it must lie between 0 and 3. Versions start at 0, and
    // a test signals a changed pulse table by storing another number.
    uint32_t pulseTableVersion(int slot) const override {
        return versions[static_cast<size_t>(slot)];
    }
    std::array<uint32_t, 4> versions{};
};

class FakeMainFrame final : public MainFrameLink {
public:
    // The frame's periodic update runs on its own timer: the tick logs nothing of it.
    explicit FakeMainFrame(Log&) {}
    void setTransmitControlsFlag(uint8_t flag) override { transmit = flag; }
    uint8_t transmitControlsFlag() const override { return transmit; }
    uint8_t secondTransmitFlag() const override { return second; }
    uint8_t transmit = 0;
    // Starts at 1 so that the transmit command depends on the other flag alone until a test clears
    // this one.
    uint8_t second = 1;
};

class FakeFrame final : public FloatingFrameLink {
public:
    FakeFrame(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void refresh() override { log_.push_back(name_); }

private:
    // Shared with the other fakes of the fixture, so one list shows the order of calls across
    // different objects.
    Log& log_;
    std::string name_;
};

class FakeSerial final : public SerialOutputLink {
public:
    // std::to_string prints a double with six decimals, so 12.5 is stored as "depth 12.500000";
    // the expected strings must be spelled that way.
    void sendDepth(double m) override { sent.push_back("depth " + std::to_string(m)); }
    void sendDepthLine(double m) override { sent.push_back("depthLine " + std::to_string(m)); }
    void sendDepthBelowTransducer(double m) override { sent.push_back("dbt " + std::to_string(m)); }
    void sendAltitudeLine(double m) override { sent.push_back("altitude " + std::to_string(m)); }
    void sendHeading(double d) override { sent.push_back("heading " + std::to_string(d)); }
    std::vector<std::string> sent;
};

class FakePage final : public ControlPage {
public:
    FakePage(const ControlPageArgs& args, Log& log) : ControlPage(args), log_(log) {}
    // A plain flag set by the test, with no widget behind it. Showing another page does not clear
    // it, so a test must hide the earlier page itself.
    bool isShown() const override { return shown; }
    void refresh() override { log_.push_back("refresh " + name()); }
    void loadSettings() override { log_.push_back("load " + name()); }
    void refreshWhileHidden() override { log_.push_back("hidden " + name()); }
    void fillPulseList() override { log_.push_back("pulses " + name()); }
    std::string name() const { return std::string(controlPageClass(id()).className); }
    bool shown = false;

private:
    Log& log_;
};

class FakeFactory final : public ControlPageFactory {
public:
    explicit FakeFactory(Log& log) : log_(log) {}
    std::unique_ptr<ControlPage> make(const ControlPageArgs& args, const ControlPageContext&) override {
        // A null return stands for a page that cannot be made. With the default Count, none of the
        // pages these tests create is refused.
        if (args.id == failOn) return nullptr;
        return std::make_unique<FakePage>(args, log_);
    }
    ControlPageId failOn = ControlPageId::Count;

private:
    Log& log_;
};

class DisplayWindowCoreTest : public ::testing::Test {
protected:
    DisplayWindowCoreTest() {
        // The message box service is one shared instance, so records left by an earlier test are
        // cleared before this one counts its own.
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
        queue = DisplayDataQueues::DisplayQueue::create(200);
        core.setDisplayQueue(queue.get());
        core.setDocument(&document);
        core.setPulseTables(&sonar);
        core.setMainFrame(&frame);
    }
    ~DisplayWindowCoreTest() override { platform::MessageBoxService::instance().clearRecords(); }

    // Code 0 marks a record that the tick shows; any other code used here is taken off and
    // dropped. A failed ASSERT leaves only this helper, so the calling test would carry on.
    void put(int mark, int32_t code = 0) {
        auto record = std::make_unique<DisplayMessage>(16);
        record->markNumber = mark;
        ASSERT_EQ(queue->post(code, 0, std::move(record)), kQueueOk);
    }
    // The cast holds because the pages of core come from FakeFactory, which makes nothing but
    // FakePage. Call it after createPages has succeeded, for a page that the system type has.
    FakePage* page(ControlPageId id) { return static_cast<FakePage*>(core.controlBar().page(id)); }
    size_t boxes() const { return platform::MessageBoxService::instance().records().size(); }

    // Read before any record of the test exists, since members are initialised in declaration
    // order. The tests compare against this baseline rather than zero.
    const int64_t liveAtStart = DisplayMessage::liveCount();
    Log log;
    std::unique_ptr<DisplayDataQueues::DisplayQueue> queue;
    FakeDocument document{log};
    FakeSonar sonar;
    FakeMainFrame frame{log};
    FakeFactory factory{log};
    // Declared last so that it is destroyed first, while the queue, document, sonar and frame it
    // was given pointers to are still alive.
    DisplayWindowCore core;
};

TEST_F(DisplayWindowCoreTest, AtMostAHundredRecordsPerTickAndTheRestOnTheNext) {
    for (int i = 0; i < 150; ++i)
        put(i, i == 7 ? 5 : 0);  // a non-zero code is taken off and dropped
    core.tick();
    // Counts records taken off the queue, not records shown: marks 0 to 99 leave it, but mark 7 is
    // dropped, which gives 99 showings.
    EXPECT_EQ(core.lastDrained(), 100);
    EXPECT_EQ(document.shown.size(), 99u);
    EXPECT_EQ(queue->count(), 50u);
    EXPECT_EQ(document.applied, 1);
    core.tick();
    EXPECT_EQ(core.lastDrained(), 50);
    // The second tick adds the remaining 50 to the 99, with mark 149 last.
    ASSERT_EQ(document.shown.size(), 149u);
    EXPECT_EQ(document.shown.front(), 0);
    EXPECT_EQ(document.shown.back(), 149);
    EXPECT_EQ(DisplayMessage::liveCount(), liveAtStart);
    core.tick();  // an empty queue: the settings are applied all the same
    EXPECT_EQ(document.applied, 3);
}

// The main frame is not called from the tick: it runs its periodic update on its own timer.
TEST_F(DisplayWindowCoreTest, PagesEverySecondTickTheRestEveryTick) {
    ASSERT_TRUE(core.createPages(SystemType{0}, false, factory));
    page(ControlPageId::Display)->shown = true;
    FakeFrame low(log, "low"), sub(log, "sub");
    core.addFloatingFrame(&low);
    core.addFloatingFrame(&sub);
    std::vector<int> counts;
    for (int i = 0; i < 12; ++i) {
        log.clear();
        core.tick();
        counts.push_back(core.tickCount());
        // The counter wraps from 9 to 0, so parity still alternates across the wrap: the tenth
        // tick reads 0 and refreshes the page, the eleventh reads 1 and does not.
        const bool even = core.tickCount() % 2 == 0;
        Log want;
        if (even) want = {"refresh proppageDisplay"};
        for (auto s : {"low", "sub", "redraw"}) want.push_back(s);
        EXPECT_EQ(log, want) << "tick " << core.tickCount();
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}));
}

TEST_F(DisplayWindowCoreTest, TheProgramClockDrivesTheTimer) {
    platform::FakeClock clock;
    // The core was built before this clock was installed, so the test also needs tickIfDue to look
    // up the program clock when it is called.
    platform::ScopedClock scoped(clock);
    EXPECT_FALSE(core.tickIfDue());  // arms the timer
    clock.advance(99);
    EXPECT_FALSE(core.tickIfDue());
    clock.advance(1);
    EXPECT_TRUE(core.tickIfDue());
    EXPECT_FALSE(core.tickIfDue());
    // A late timer runs once and does not make up the periods it missed.
    clock.advance(350);
    EXPECT_TRUE(core.tickIfDue());
    EXPECT_FALSE(core.tickIfDue());
    clock.advance(100);
    EXPECT_TRUE(core.tickIfDue());
    // The three runs fall at 100, 450 and 550 ms after arming; the call that armed the timer is
    // not counted.
    EXPECT_EQ(core.tickCount(), 3);
}

TEST_F(DisplayWindowCoreTest, ARecordWhoseShowingFailsIsFreedOnceAndNeverShownAgain) {
    put(1);
    put(-2);  // showing this one throws
    put(3);
    core.tick();
    EXPECT_EQ(document.shown, (std::vector<int>{1, -2}));
    // The failure ends the drain for this tick, so mark 3 stays queued and is the one record still
    // alive. The next tick shows it.
    EXPECT_EQ(queue->count(), 1u);
    EXPECT_EQ(DisplayMessage::liveCount(), liveAtStart + 1);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(platform::MessageBoxService::instance().records()[0].caption, "Timer Exception");
    EXPECT_EQ(platform::MessageBoxService::instance().records()[0].text,
              "Windows Exception In On Timer Quorvane Displays");
    core.tick();
    EXPECT_EQ(document.shown, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(DisplayMessage::liveCount(), liveAtStart);
    EXPECT_EQ(core.drainFailures(), 1);
}

TEST_F(DisplayWindowCoreTest, OnlyTheFirstTenFailuresShowABoxAndTheTickGoesOn) {
    for (int i = 0; i < 11; ++i) {
        put(-1);
        log.clear();
        core.tick();
        // The failure is contained in the drain step: the redraw, last in the tick, is still
        // reached.
        EXPECT_EQ(log.back(), "redraw");
    }
    EXPECT_EQ(core.drainFailures(), 11);
    // The failure counter runs on to 11 while the boxes stop at 10.
    EXPECT_EQ(boxes(), 10u);
    EXPECT_EQ(DisplayMessage::liveCount(), liveAtStart);
}

TEST_F(DisplayWindowCoreTest, ATickEnteredWhileDrainingLeavesTheQueueToTheOuterOne) {
    put(1);
    put(2);
    int nested = 0;
    document.onShow = [&] {
        // The guard lets only the first shown record start an inner tick; without it mark 2 would
        // start another and the tick count would be 3.
        if (nested++ == 0) core.tick();
    };
    core.tick();
    EXPECT_EQ(document.shown, (std::vector<int>{1, 2}));
    EXPECT_EQ(core.tickCount(), 2);
    // This is the check that tells the cases apart: had the inner tick taken mark 2, the shown
    // order would still be 1, 2, but the settings would have been applied twice.
    EXPECT_EQ(document.applied, 1);  // only the outer tick drained
}

TEST_F(DisplayWindowCoreTest, TheFirstShownPageInRefreshOrderIsRefreshed) {
    ASSERT_TRUE(core.createPages(SystemType{50}, false, factory));
    auto refreshOnce = [&] {
        log.clear();
        // Calls the control bar directly, so the every-second-tick rule does not apply and each
        // call does a full pass.
        core.controlBar().refreshShownPage(&sonar);
        return log;
    };
    // Nothing shown (control bar hidden): the disk page is kept going, the sub-bottom transmit
    // page follows its pulses and nothing is refreshed.
    EXPECT_EQ(refreshOnce(), (Log{"hidden proppageTransmitSB", "hidden proppagePlayback"}));
    // The sub-bottom transmit page comes before the disk page: the hidden disk page waits.
    page(ControlPageId::TransmitSB)->shown = true;
    EXPECT_EQ(refreshOnce(), Log{"refresh proppageTransmitSB"});
    sonar.versions[0] = 4;
    // Version 4 differs from the remembered 0, so the list is refilled after the refresh. The next
    // call finds 4 remembered and only refreshes.
    EXPECT_EQ(refreshOnce(), (Log{"refresh proppageTransmitSB", "pulses proppageTransmitSB"}));
    EXPECT_EQ(refreshOnce(), Log{"refresh proppageTransmitSB"});
    // A change while another page is shown refills the hidden page's list at once (its list
    // decides whether the toolbar may switch the sub-bottom on), and only once.
    page(ControlPageId::TransmitSB)->shown = false;
    page(ControlPageId::Motif)->shown = true;
    sonar.versions[0] = 5;
    // Hidden pages ahead of the shown one get their upkeep first, and the pass ends with the
    // refresh of the shown page. For a hidden page the refill comes before the upkeep.
    EXPECT_EQ(refreshOnce(), (Log{"pulses proppageTransmitSB", "hidden proppageTransmitSB",
                                  "hidden proppagePlayback", "refresh proppageMotif"}));
    EXPECT_EQ(core.controlBar().rememberedPulseVersion(0), 5u);
    EXPECT_EQ(refreshOnce(),
              (Log{"hidden proppageTransmitSB", "hidden proppagePlayback", "refresh proppageMotif"}));
    page(ControlPageId::Motif)->shown = false;
    page(ControlPageId::TransmitSB)->shown = true;
    // No refill on reappearing, because version 5 was already taken in while the page was hidden.
    EXPECT_EQ(refreshOnce(), Log{"refresh proppageTransmitSB"});
    // With the control bar hidden too.
    page(ControlPageId::TransmitSB)->shown = false;
    sonar.versions[0] = 6;
    EXPECT_EQ(refreshOnce(),
              (Log{"pulses proppageTransmitSB", "hidden proppageTransmitSB", "hidden proppagePlayback"}));
}

TEST_F(DisplayWindowCoreTest, ReloadRunsInItsOrderOverTheExistingPages) {
    ASSERT_TRUE(core.createPages(SystemType{50}, false, factory));
    log.clear();
    core.reloadPages();
    // The document loads before any page. The whole log is compared, so a page added, lost or
    // moved in the reload order for this system type fails here.
    EXPECT_EQ(log, (Log{"document", "load proppageTransmitSB", "load transmitUlvainPropPage",
                        "load proppageDisplay", "load proppageDisplaySB", "load proppageSSChan",
                        "load PropPageNavFileControl", "load proppageFormat",
                        "load proppageFormatSB", "load proppagePlayback", "load proppageMotif",
                        "load proppageBottomSS", "load proppageStatusAlt"}));
}

TEST_F(DisplayWindowCoreTest, TransmitControlsAndAPageThatCannotBeMade) {
    EXPECT_FALSE(core.isTransmitCommandEnabled());
    ASSERT_TRUE(core.createPages(SystemType{4}, false, factory));
    // Creating the pages for this system type sets the frame's flag. The command needs both flags,
    // so clearing the second one disables it again.
    EXPECT_EQ(frame.transmit, 1);
    EXPECT_TRUE(core.isTransmitCommandEnabled());
    frame.second = 0;
    EXPECT_FALSE(core.isTransmitCommandEnabled());

    DisplayWindowCore other;
    factory.failOn = ControlPageId::Format;
    EXPECT_FALSE(other.createPages(SystemType{0}, false, factory));
    const auto records = platform::MessageBoxService::instance().records();
    ASSERT_EQ(records.size(), 1u);
    // In recording mode a fatal box is stored with its exit code and the process goes on, which is
    // what lets the test inspect it.
    EXPECT_TRUE(records[0].fatal);
    EXPECT_EQ(records[0].exitCode, -1301);
    EXPECT_EQ(records[0].text, "Property Page Creation Error");
}

TEST_F(DisplayWindowCoreTest, SerialSentencesGoOutEveryTickWhileSwitchedOn) {
    COkarn2App app;
    GeneralSettings flags(app);
    FakeSerial serial;
    core.setSerialOutputs(&serial, &flags);
    // The first value goes out unchanged, the second divided by 1000 and the third by 100: 3250
    // becomes 3.25 and 27050 becomes 270.5.
    document.values = {12.5f, 3250, 27050};
    core.tick();
    EXPECT_TRUE(serial.sent.empty());
    // The flags are changed after being handed to the core, so they have to be read afresh on each
    // tick.
    flags.depthOutput = 1;
    flags.depthOutput2 = 1;
    flags.altitudeOutput = 1;
    flags.altitudeOutput2 = 1;
    flags.headingOutput = 1;
    core.tick();
    core.tick();
    const std::vector<std::string> once = {"depth 12.500000", "depthLine 12.500000", "dbt 3.250000",
                                           "altitude 3.250000", "heading 270.500000"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    // The values did not change between the two ticks, yet the whole group is sent again in the
    // same order.
    EXPECT_EQ(serial.sent, twice);
}

}  // namespace
}  // namespace qv
