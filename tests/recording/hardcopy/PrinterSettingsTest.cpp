#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/store/DisplaySettings.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "standins/printer/PrinterStandin.h"
#include "tests/display/processing/ProcessingFixture.h"
#include "tests/recording/hardcopy/HardCopyRecords.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::PrinterStandin;
using test::pairRecord;
using test::singleRecord;
using test::TraceSpec;
// The print worker runs at the lowest ordinary priority: on a machine busy with a parallel test
// run it still gets its share, later than the rest.
bool waitUntil(const std::function<bool()>& cond) { return test::waitUntil(cond, 30'000); }

// The samples climb in steps of 3 and wrap at 256: sample 85 is 255, sample 86 is 258 - 256 = 2. A
// line shifted or reversed by mistake therefore differs from the expected one.
TraceSpec pairSpec(int subsystem = 20) {
    return {.samples = 2000, .subsystem = subsystem, .sample = [](int32_t j) { return static_cast<uint8_t>(j * 3); }};
}

// A printer of the program's own on a settings file in a temporary folder.
class Printer : public test::TempDirTest {
protected:
    // Each object is built on the ones before it, so the order is fixed. The record count is taken
    // last and serves as the zero point for the leak check, whatever was alive before.
    void build(int systemType) {
        basics = std::make_unique<test::ProgramBasics>(tmp.file("settings.ini"), systemType);
        basics->general.start();
        store = std::make_unique<DisplaySettings>(basics->app, basics->general);
        printer = std::make_unique<PrinterSettings>(basics->app, *store, basics->general);
        baseRecords = DisplayMessage::liveCount();
    }
    // The worker has to stop first: records it holds or has queued are still alive until then and
    // would be counted as leaks. The pointer is null when a test has already reset the printer
    // itself.
    void TearDown() override {
        if (printer) printer->stop();
        EXPECT_EQ(DisplayMessage::liveCount(), baseRecords) << "every record was freed";
    }
    // Printing on at a stand-in, as the printer page switches it on.
    void switchOn(const PrinterStandin& standin, int type, std::function<void(HardCopyFormat&)> more = {}) {
        // The extra changes run last, so a test can add to or override the values set here.
        // Nothing reaches the worker until applyState below.
        printer->modifyEdited([&](HardCopyFormat& f) {
            f.Enabled = 1;
            f.Type = type;
            f.HostName = "127.0.0.1";
            f.BasePort = standin.port();
            if (more) more(f);
        });
        printer->applyState();
    }
    void printEnable(int channel, int value) {
        store->changeChannel(channel, [&](DisplayChannelSettings& locked) {
            locked.printEnable = value;
        });
    }
    int printEnabled(int channel) { return store->getChannel(channel).printEnable; }
    // The lines the worker makes of these records, formatted here the same way.
    std::vector<std::vector<uint8_t>> expected(const std::vector<TraceSpec>& specs, size_t length) {
        // This formatter is separate from the worker's but takes the same system type, water sound
        // speed and handed-over settings. It must therefore be called after switchOn, or the lines
        // would be formatted with other settings than those in force. Reversal and reduction to
        // the printer's shades are not included; the test adds them itself.
        HardCopyEnvironment env;
        env.traits = hardCopyTraits(basics->app.systemType.load());
        env.waterSoundSpeed = [this] { return static_cast<double>(basics->general.getWaterSoundSpeed()); };
        PrintFormating formatter(env);
        formatter.setFormat(printer->handedOver());
        std::vector<std::vector<uint8_t>> out;
        for (const TraceSpec& s : specs) {
            std::vector<uint8_t> line(length);
            auto r = pairRecord(s);
            formatter.formatPairLine(r.get(), line);
            out.push_back(std::move(line));
        }
        return out;
    }

    // Members are destroyed in reverse order: the printer goes first, then the store, then the
    // basics, so none outlives what it was built on.
    std::unique_ptr<test::ProgramBasics> basics;
    std::unique_ptr<DisplaySettings> store;
    std::unique_ptr<PrinterSettings> printer;
    int64_t baseRecords = 0;
};

TEST_F(Printer, Type5LinesInSixtyFourShades) {
    for (int invert : {0, 1}) {
        build(4);
        PrinterStandin standin({.type = 5});
        ASSERT_TRUE(standin.start());
        switchOn(standin, 5, [&](HardCopyFormat& f) { f.InvertPrint = invert; });
        printer->start();
        // Lines are queued once the connection stands; a failed line would count towards switching
        // printing off.
        ASSERT_TRUE(waitUntil([&] { return printer->printerConnected(); }));
        std::vector<TraceSpec> specs;
        for (uint32_t i = 0; i < 3; ++i) {
            // The traces differ in their ping number alone: 100, 101 and 102.
            TraceSpec s = pairSpec();
            s.ping = 100 + i;
            specs.push_back(s);
            ASSERT_EQ(printer->queueLine(pairRecord(s), false), 0);
        }
        ASSERT_TRUE(waitUntil([&] { return standin.lineCount() == 3; }));
        const std::vector<uint8_t> wire = standin.dataBytes();
        // A line on the wire is a 6-byte command and 1728 dots, 1734 bytes in all. The command is
        // ESC '*' 'r', and its fourth and fifth bytes give the width, high byte first: 0x06 * 256
        // + 0xC0 = 1536 + 192 = 1728.
        ASSERT_EQ(wire.size(), 3u * 1734);
        EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + 6), (std::vector<uint8_t>{0x1B, 0x2A, 0x72, 0x06, 0xC0, 0x01}));
        const auto lines = expected(specs, 1728);
        for (size_t i = 0; i < 3; ++i) {
            std::vector<uint8_t> want = lines[i];
            if (invert) std::reverse(want.begin(), want.end());  // the whole line, banner included
            // Dropping the two low bits leaves 64 shades, 0 to 63: 255 becomes 63, and 3 becomes
            // 0.
            for (uint8_t& v : want) v = static_cast<uint8_t>(v >> 2);
            EXPECT_EQ(standin.lines()[i].data, want) << "line " << i << " invert " << invert;
        }
        EXPECT_TRUE(standin.errors().empty());
        printer->stop();
        // The printer goes before the next round's build replaces the application and the settings
        // it was built on.
        printer.reset();
    }
}

// The worker's scheduling, read from /proc: the ordinary class at nice 19. The idle class
// would never run while the recording and displays keep every core busy.
TEST_F(Printer, TheWorkerRunsAtTheLowestOrdinaryPriority) {
    build(4);
    PrinterStandin standin({.type = 5});
    ASSERT_TRUE(standin.start());
    switchOn(standin, 5);
    printer->start();
    // The thread must be up before /proc is searched for it.
    ASSERT_TRUE(waitUntil([&] { return printer->printerConnected(); }));
    std::optional<std::string> stat;
    // Linux lists each thread of the process as a directory here, with its name in "comm". Names
    // are cut at 15 characters, so the 12 of PRINT_WORKER are stored whole. A thread that ends
    // during the walk gives an empty name and is passed over.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "PRINT_WORKER") continue;
        std::ifstream in(task.path() / "stat");
        stat.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_TRUE(stat) << "no PRINT_WORKER thread";
    // After the command name in parentheses: field 3 onwards; nice is field 19, policy field 41.
    std::istringstream fields(stat->substr(stat->rfind(')') + 2));
    // The cut is made at the last ')', since a command name may itself hold spaces or parentheses.
    // The first entry is then field 3, so field n sits at index n - 3: nice at 16, policy at 38.
    // Hence at least 39 entries are needed.
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    ASSERT_GE(f.size(), 39u);
    EXPECT_EQ(f[19 - 3], "19") << "nice";
    EXPECT_EQ(f[41 - 3], std::to_string(SCHED_OTHER)) << "scheduling policy";
}

// The mapping works in place, so the line is copied afresh before each type. Type 2 leaves the
// greys alone, type 12 divides them by 4 (128 becomes 32), and type 7 squeezes 0 to 255 into 33 to
// 254. For type 4 the false result says that there is no mapping.
TEST(PrinterGrey, MappingPerType) {
    std::vector<uint8_t> line = {0, 4, 128, 255};
    std::vector<uint8_t> v = line;
    EXPECT_TRUE(mapPrinterGrey(2, v));
    EXPECT_EQ(v, line);
    v = line;
    EXPECT_TRUE(mapPrinterGrey(12, v));
    EXPECT_EQ(v, (std::vector<uint8_t>{0, 1, 32, 63}));
    v = line;
    EXPECT_TRUE(mapPrinterGrey(7, v));
    EXPECT_EQ(v, (std::vector<uint8_t>{33, 36, 144, 254}));
    EXPECT_FALSE(mapPrinterGrey(4, v));
}

// The stand-in goes away mid-run: two failed lines switch printing off on the display channel
// the lines came from (channel 2 of a side-scan model, channel 0 of a sub-bottom model); a new
// apply with printing on reconnects, and the printer is reset before its first new line.
TEST_F(Printer, PrinterGoingAwaySwitchesPrintingOffAndComesBackWithAReset) {
    // Each case pairs a model with the kind of record it prints: a port and starboard pair on
    // channel 2, or a single trace on channel 0.
    struct Case {
        int systemType;
        int channel;
        bool single;
    } cases[] = {{4, 2, false}, {5, 0, true}};
    for (const Case& c : cases) {
        build(c.systemType);
        PrinterStandin standin({.type = 5});
        ASSERT_TRUE(standin.start());
        standin.closeAfterLines(2);
        // The frequency must match the subsystem of the records made below, 0 or 20. Otherwise the
        // lines would be skipped as another frequency's, and skipped lines do not count as
        // failures.
        switchOn(standin, 5, [&](HardCopyFormat& f) { f.Frequency = c.single ? 0 : 20; });
        printEnable(c.channel, 1);
        // In the second case channel 2 is a bystander: its switch must still be on after channel 0
        // has been switched off.
        printEnable(2, 1);
        printer->start();
        // The display channel travels in the record; it tells the worker which channel to switch
        // off after the failures.
        auto record = [&] {
            TraceSpec s = pairSpec(c.single ? 0 : 20);
            s.displayChannel = c.channel;
            return c.single ? singleRecord(s) : pairRecord(s);
        };
        // Failures are counted per line, so the wait itself feeds the worker: whenever the queue
        // is empty, a poll adds one record. The first two lines get through, then the connection
        // closes and the next ones fail until the handed-over record is switched off.
        ASSERT_TRUE(waitUntil([&] {
            if (printer->queue().count() == 0) printer->queueLine(record(), false);
            return printer->handedOver().Enabled == 0;
        })) << c.systemType;
        EXPECT_EQ(standin.lineCount(), 2u);
        EXPECT_EQ(printEnabled(c.channel), 0) << "the channel the lines came from";
        if (c.channel != 2) { EXPECT_EQ(printEnabled(2), 1) << "another channel keeps printing"; }
        EXPECT_FALSE(printer->printerConnected());
        // The handed-over record is off while the edited one still says on. That is why applyState
        // alone, with no further edit, brings printing back below.
        EXPECT_EQ(printer->edited().Enabled, 1) << "the page's own record is unchanged";
        EXPECT_TRUE(printer->running());

        standin.refuseConnections(false);
        printer->applyState();
        ASSERT_TRUE(waitUntil([&] {
            if (printer->queue().count() == 0) printer->queueLine(record(), false);
            // Two lines came from the first connection, so four means that at least two were
            // printed after the reconnect. The channel's print switch is still off, but these
            // records go straight into the queue.
            return standin.lineCount() >= 4;
        }));
        // There is one reset for each of the two connections, and index 1 is the second one. ESC
        // 'A' is two bytes, so 1740 of them make 3480.
        ASSERT_EQ(standin.resetBytes().size(), 2u);
        EXPECT_EQ(standin.resetBytes()[1], 3480u) << "1740 x ESC 'A' before the first new line";
        EXPECT_EQ(standin.lines()[2].connection, 2);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(standin.errors().empty()) << standin.errors().front();
        printer->stop();
        printer.reset();
    }
}

// The worker counts failures in a row, and a skipped line sets the count back to zero. The
// subsystems 21, 20, 21 give counts of 1, 0, 1, which leaves printing on. One more trace of 21
// makes it 2 and switches printing off.
TEST_F(Printer, ATraceOfAnotherFrequencyIsSkippedAndClearsTheFailures) {
    build(20);
    PrinterStandin standin({.type = 5});
    ASSERT_TRUE(standin.start());
    standin.refuseConnections(true);  // every line fails
    switchOn(standin, 5, [](HardCopyFormat& f) { f.Frequency = 21; });
    // Queued before the worker runs, so that they are taken in this order.
    ASSERT_TRUE(printer->queue().started() == false);
    printer->start();
    ASSERT_TRUE(waitUntil([&] { return printer->printerConnected(); }));
    for (int s : {21, 20, 21}) ASSERT_EQ(printer->queueLine(pairRecord(pairSpec(s)), false), 0);
    // Skipped records count as taken too, so 3 means that the whole sequence is finished. Checking
    // the switch earlier could pass before the second failure had happened.
    ASSERT_TRUE(waitUntil([&] { return printer->recordsTaken() == 3; }));
    EXPECT_EQ(printer->handedOver().Enabled, 1) << "fail, skip, fail: never two in a row";
    ASSERT_EQ(printer->queueLine(pairRecord(pairSpec(21)), false), 0);
    ASSERT_TRUE(waitUntil([&] { return printer->handedOver().Enabled == 0; }));
}

TEST_F(Printer, StopFreesEveryQueuedRecord) {
    build(4);
    printer->start();
    int queued = 0;
    // Adds 1 for each record the queue takes. The number depends on how fast the worker is, and a
    // full queue may refuse some, so the check below asks only for more than none. Refused records
    // must be freed as well, or the count after stop() would be too high.
    for (int i = 0; i < 200; ++i) queued += printer->queueLine(pairRecord(pairSpec()), false) == 0;
    EXPECT_GT(queued, 0);
    printer->stop();
    EXPECT_FALSE(printer->running());
    EXPECT_EQ(DisplayMessage::liveCount(), baseRecords);
    EXPECT_EQ(printer->queueLine(pairRecord(pairSpec()), false), -1) << "no queue once stopped";
}

// Values that do not fit are replaced while loading. Type 3 becomes 5, and so does a missing type.
// The frequency falls back according to the system type: 22 on type 20 becomes 20, while 21 on
// type 48 becomes 0.
TEST_F(Printer, LoadAndSaveOfPrint0) {
    struct Case {
        int systemType;
        const char* text;
        int type;
        int frequency;
    } cases[] = {
        {20, "Type=3\nFrequency=22\n", 5, 20},
        {20, "Type=12\nFrequency=21\n", 12, 21},
        {48, "Type=7\nFrequency=21\n", 7, 0},
        {48, "Frequency=1\n", 5, 1},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // anything reads it.
        std::ofstream(tmp.file("settings.ini")) << "[Print0]\n" << c.text;
        build(c.systemType);
        printer->modifyEdited([](HardCopyFormat& f) { f.Enabled = 1; });
        printer->loadSettings();
        const HardCopyFormat f = printer->edited();
        EXPECT_EQ(f.Type, c.type) << c.text;
        EXPECT_EQ(f.Frequency, c.frequency) << c.text;
        EXPECT_EQ(f.Enabled, 1) << "no setting: kept across a load";
        EXPECT_EQ(f.BasePort, 777);
        EXPECT_EQ(f.HostName, "");
        EXPECT_EQ(f.EventsActive, 1);
        EXPECT_EQ(f.TextScaleAcross, 2);
        // loadSettings puts the loaded values in force by itself; applyState is not called here.
        EXPECT_EQ(printer->handedOver().Type, c.type) << "applied";
    }
    // The file is emptied first, so that the order found below is the one saveSettings writes in
    // and not that of keys already there.
    std::ofstream(tmp.file("settings.ini"), std::ios::trunc).flush();  // keys in their saved order
    printer->saveSettings();
    std::ifstream in(tmp.file("settings.ini"));
    std::stringstream text;
    text << in.rdbuf();
    const char* order[] = {"ReverseBanner", "RemoveBanner", "BCPosition", "BCDate", "BCTime", "BCPingNo", "BCCourse",
                           "BCSpeed", "BCHeading", "BCDepth", "BCFreq", "Frequency", "InvertGray", "InvertPrint",
                           "DepthScaleRemoval", "DepthLabelRemoval", "DepthLabelBackground", "DepthLabelText",
                           "EventsActive", "EventLabel", "Annotation", "EventBackground", "AnnotationText",
                           "GroundRange", "SpeedCorrect", "Gain", "Replication", "Type", "HostName", "BasePort"};
    size_t at = 0;
    const std::string all = text.str();
    for (const char* key : order) {
        // The newline before and the '=' after make this match a whole key: "Annotation" does not
        // match "AnnotationText". Each search starts behind the previous hit, so a key out of
        // order is not found.
        const size_t found = all.find(std::string("\n") + key + "=", at);
        ASSERT_NE(found, std::string::npos) << key << " in order";
        at = found + 1;
    }
}

// A port the printer dialog takes is loaded as it was stored; one it refuses takes the default.
TEST_F(Printer, ThePortIsLoadedWithinTheDialogsRule) {
    // The upper limit depends on the printer type: 65000 is kept for type 5 but becomes 777 for
    // type 7, where 64999 still passes. The lower limit lies between 99 and 100.
    struct Case {
        const char* text;
        int port;
    } cases[] = {
        {"Type=5\nBasePort=100\n", 100},   {"Type=5\nBasePort=300\n", 300},
        {"Type=5\nBasePort=65000\n", 65000}, {"Type=7\nBasePort=64999\n", 64999},
        {"Type=5\nBasePort=99\n", 777},    {"Type=7\nBasePort=65000\n", 777},
    };
    for (const Case& c : cases) {
        std::ofstream(tmp.file("settings.ini"), std::ios::trunc) << "[Print0]\n" << c.text;
        build(48);
        printer->loadSettings();
        EXPECT_EQ(printer->edited().BasePort, c.port) << c.text;
    }
}

// The display processing's producer with the real settings behind it.
class PrinterProducer : public test::ProcessingFixture {
protected:
    void SetUp() override {
        ProcessingFixture::SetUp();
        app.systemType = SystemType{4};
        // One object fills both roles, so a switch-off ordered by the producer shows in the same
        // settings the test reads.
        services.printer = &printer;
        services.printerControl = &printer;
        configure(2, [](DisplayChannelSettings& s) {
            s.pairFlag = 1;
            s.subsystemCode = 20;
            s.sonarChannel = 0;
            s.printEnable = 1;
        });
    }
    void TearDown() override {
        printer.stop();
        ProcessingFixture::TearDown();
        EXPECT_EQ(DisplayMessage::liveCount(), baseRecords);
    }
    // Feeds one ping with a port and a starboard side. Both carry the same time of day, because
    // the producer spaces its lines by that time and not by the clock; the tests can therefore run
    // through seconds of pings at once.
    void ping(DisplayChannelProcessor& p, uint32_t msOfDay) {
        test::Side port = test::makeSide(std::vector<int16_t>(200, 300), 40000);
        test::Side starboard = port;
        starboard.header.traceChannel = 1;
        port.header.millisecondsToday = starboard.header.millisecondsToday = msOfDay;
        p.processSideScanChannel(test::pingMessage(20, 0), port.view(), starboard.view(), MessageSourceSonarData);
        records();
    }
    // The records the worker has taken and finished with (it takes every one: printing is off).
    uint64_t handedOver() { return printer.recordsTaken(); }

    // A member of the derived class is built after the fixture's app, store and general, and
    // destroyed before them.
    PrinterSettings printer{app, store, general};
};

TEST_F(PrinterProducer, LinesAtThePrinterIntervalWithReplication) {
    printer.modifyEdited([](HardCopyFormat& f) { f.Type = 5; });  // 150 ms
    printer.applyState();
    printer.start();
    auto p = makeProcessor(2);
    // Ten pings from 1000 to 1450 ms. A line is due when 150 ms have passed since the last one:
    // 1000, 1150, 1300 and 1450, so four lines.
    for (uint32_t t = 0; t < 500; t += 50) ping(*p, 1000 + t);
    EXPECT_TRUE(waitUntil([&] { return handedOver() == 4; })) << handedOver() << " lines: one per 150 ms";

    // The new replication works without applyState: the producer reads it from the edited record.
    printer.modifyEdited([](HardCopyFormat& f) { f.Replication = 3; });
    const uint64_t before = handedOver();
    // The last line was at 1450, so 1550 ms have passed: 1550 / 150 = 10, capped by the
    // replication at 3 lines.
    ping(*p, 3000);
    ping(*p, 3450);  // 450 ms: min(3, 450 / 150) = 3 lines
    ping(*p, 3600);  // 150 ms: min(3, 1) = 1 line
    EXPECT_TRUE(waitUntil([&] { return handedOver() == before + 3 + 3 + 1; })) << handedOver() - before;
}

TEST_F(PrinterProducer, FiveRefusalsSwitchTheWorkerOff) {
    // Without a worker the queue refuses every line.
    printer.modifyEdited([](HardCopyFormat& f) {
        f.Type = 5;
        f.Enabled = 1;
    });
    printer.applyState();
    auto p = makeProcessor(2);
    // The pings are 200 ms apart, more than the 150 ms interval of type 5, so each one offers a
    // line and has it refused.
    for (uint32_t i = 0; i < 5; ++i) ping(*p, 1000 + 200 * i);
    // Here the edited record is switched off too, unlike after failed lines. No wait is needed,
    // since everything runs on the test's own thread.
    EXPECT_EQ(printer.edited().Enabled, 0);
    EXPECT_EQ(printer.handedOver().Enabled, 0);
    EXPECT_EQ(store.getChannel(2).printEnable, 0);
}

}  // namespace
}  // namespace qv
