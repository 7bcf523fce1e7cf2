// The navigation text file recorder: the lines as read back from the files, the file names,
// the statuses, and what happens to records nobody writes. The writer's passes run here one
// at a time (step); the last test runs the thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "recording/navfile/NavFileRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int32_t kLatitude = 28870380;   // 48 degrees 7.038 minutes N, in 1/10000 minute
constexpr int32_t kLongitude = 6910000;   // 11 degrees 31 minutes E

// A file that does not exist gives an empty list, so a test can poll for the first line before the
// writer has created the file.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Builds a record whose fields can be told apart in the text. The integers are scaled when
// written: speed 45 appears as 4.5 and altitude 12340 as 12.34. The file index goes into
// displayChannel, which selects the output file.
std::unique_ptr<NavFileRecord> ping(uint32_t msOfDay, int32_t file = 0, uint32_t number = 77) {
    auto r = std::make_unique<NavFileRecord>();
    SonarDataHeader& h = r->header;
    h.millisecondsToday = msOfDay;
    h.pingNumber = number;
    h.coordinateUnits = CoordinatesGeographic;
    h.latitudeOrY = kLatitude;
    h.longitudeOrX = kLongitude;
    h.course = 123;
    h.speed = 45;
    h.fixHour = 10;
    h.fixMinute = 20;
    h.fixSecond = 30;
    h.altitude = 12340;
    h.validityFlags = ValidAltitude;
    r->displayChannel = file;
    r->value = 1.5f;
    return r;
}

// Only the queue is started, not the writer's thread. Each step() is one pass of the writer on the
// test's own thread, so a result can be checked as soon as step() returns.
class NavFileRecorderTest : public test::TempDirTest {
protected:
    void SetUp() override {
        app.setProfileName(tmp.file("settings.ini"));
        ASSERT_TRUE(recorder.queue().start());
    }
    // The page's and the operator's settings, taken into force by the next pass.
    void configure(const std::string& name, const std::string& folder, int files = 1, int record = 1) {
        // Changes to the pending settings have no effect until applySettings, and the pass after
        // it takes them over and chooses the file names. Files that should affect a name must
        // therefore exist before this call.
        recorder.changePending([&](NavFileSettings& s) {
            s.fileName = name;
            s.folder = folder;
            s.record = record;
            s.pagePresent = true;
            s.fileCount = files;
        });
        recorder.applySettings();
        ASSERT_TRUE(recorder.step());
    }
    // An ASSERT that fails in a helper leaves the helper only; the test goes on after it.
    void feed(std::unique_ptr<NavFileRecord> r) {
        ASSERT_EQ(recorder.enqueue(std::move(r)), NavFileSink::kTaken);
        ASSERT_TRUE(recorder.step());
    }
    std::string folder() const { return tmp.path().string(); }

    COkarn2App app;
    // The clock stands still, which makes names built from the date predictable. The recorder uses
    // the app's profile, so the app is declared first.
    NavFileRecorder recorder{app.profile(), [] { return TimeStamp{1'767'323'045, 0}; }};  // 2026-01-02 03:04:05
};

TEST_F(NavFileRecorderTest, OneLineEveryHalfSecondAndAfterMidnight) {
    configure("survey", folder());
    // The reported name joins folder and file with a backslash, while the file itself is read back
    // from the folder under its plain name.
    EXPECT_EQ(recorder.getFileName(0), folder() + "\\survey.SB.nav");
    EXPECT_EQ(recorder.getStatus(0), NavFileRecorder::kOk);
    // Pings every 200 ms: lines at 10.0, 10.6, 11.2 and 11.8 s; then past midnight.
    for (uint32_t ms = 10'000; ms <= 12'000; ms += 200) feed(ping(ms, 0, ms / 200));
    // The time of day jumps back from 11.8 s to 0.1 s. No half second has passed by subtraction,
    // yet the line must be written, or recording would pause after midnight until the time caught
    // up.
    feed(ping(100, 0, 99));
    const auto lines = linesOf(tmp.path() / "survey.SB.nav");
    ASSERT_EQ(lines.size(), 5u);
    // The leading 0 marks a geographic position, given in minutes with four decimals: 28870380 /
    // 10000 = 2887.0380. Course, speed and the fix time 10 20 30 follow, then the value 1.5, ping
    // number 50 and the altitude in metres.
    EXPECT_EQ(lines[0], "0  2887.0380   691.0000 123 4.5 0 10 20 30   1.5 50   12.34 0");
    // The ping number is the time divided by 200, so it shows which pings became lines: 50 is 10.0
    // s and 53 is 10.6 s. At 10.4 s only 400 ms have passed, so ping 52 gives none.
    const std::vector<std::string> pings = {"50", "53", "56", "59", "99"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(" 1.5 " + pings[i] + " "), std::string::npos) << lines[i];
}

TEST_F(NavFileRecorderTest, GridPositionsInMetresAndTheAltitudeOnlyWhenValid) {
    struct Case {
        int16_t units;
        std::string start;
    };
    // The same integers read in other units: 28870380 mm are 28870.38 m, and as decimetres they
    // are 2887038.00 m. Both kinds start with 2.
    const Case cases[] = {{CoordinatesMillimetres, "2   28870.38    6910.00 "}, {CoordinatesDecimetres, "2 2887038.00  691000.00 "}};
    for (const Case& c : cases) {
        auto r = ping(1000);
        r->header.coordinateUnits = c.units;
        // The altitude field still holds 12340, but without its validity flag the line shows 0.00.
        r->header.validityFlags = 0;
        const NavFileLine line = formatNavFileLine(*r);
        EXPECT_EQ(line.position, c.start);
        EXPECT_EQ(line.rest, "123 4.5 0 10 20 30   1.5 77    0.00 0\n");
    }
}

TEST_F(NavFileRecorderTest, FileNames) {
    // With the plain name taken, file 0 gets the number 001. File 1 has its own ending, where
    // nothing is taken, and stays without a number.
    tmp.write("survey.SB.nav", "taken\n");
    configure("survey", folder(), 2);
    EXPECT_EQ(recorder.getFileName(0), folder() + "\\survey001.SB.nav");
    EXPECT_EQ(recorder.getFileName(1), folder() + "\\survey.SB1.nav");
    feed(ping(5000, 1));
    EXPECT_EQ(linesOf(tmp.path() / "survey.SB1.nav").size(), 1u) << "file index 1 writes the SB1 file";
    // An empty base: the UTC date and time of the program clock.
    configure("", folder());
    EXPECT_EQ(recorder.getFileName(0), folder() + "\\20260102030405.SB.nav");
    // Every change opens a fresh name.
    feed(ping(20'000));
    configure("", folder());
    EXPECT_EQ(recorder.getFileName(0), folder() + "\\20260102030405001.SB.nav");
    // survey001 was chosen above, but no line was written to it, so it is still free and comes up
    // again.
    EXPECT_EQ(recorder.makeFileName(0, folder(), "survey"), folder() + "\\survey001.SB.nav");
    // All 1000 names taken.
    tmp.write("full.SB.nav", "");
    // The plain name and the numbers 001 to 999 make 1000 names.
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "full%03d.SB.nav", n);
        tmp.write(name, "");
    }
    configure("full", folder());
    EXPECT_EQ(recorder.getStatus(0), NavFileRecorder::kNoFreeName);
    EXPECT_EQ(recorder.getFileName(0), "");
}

// A folder that does not exist is reported as soon as the settings are taken over. The next record
// is still accepted by the queue, and the failed open then replaces the status.
TEST_F(NavFileRecorderTest, AMissingFolderAndAFailingWrite) {
    const std::string missing = folder() + "/gone";
    configure("survey", missing);
    EXPECT_EQ(recorder.getStatus(0), NavFileRecorder::kInvalidFolder);
    feed(ping(5000));
    EXPECT_EQ(recorder.getStatus(0), NavFileRecorder::kOpenFailed);

    // A file-size limit: the write fails.
    configure("limited", folder());
    // The file is made after configure; made before, it would have taken the name and sent the
    // record to limited001.
    tmp.write("limited.SB.nav", "");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ ends the process by default. Ignored, it lets the write return an error that the
    // recorder can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again afterwards.
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    feed(ping(9000));
    // The limit holds for the whole process, including any file the test framework writes. The
    // status is kept here and checked once the limit is lifted.
    const int32_t status = recorder.getStatus(0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(status, NavFileRecorder::kWriteFailed);
}

// The file, named while nothing was there, made a FIFO before the line is written (a reader
// waiting on it): the line is refused as a file that cannot be opened, nothing goes into the
// FIFO, and the writer's thread never waits in open().
TEST_F(NavFileRecorderTest, AFileThatIsAFifoIsRefused) {
    configure("survey", folder());
    const std::string fifo = tmp.file("survey.SB.nav");
    // The name was chosen by configure while it was free, so the writer meets the FIFO only when
    // it opens the file for the first line.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A non-blocking open for reading succeeds without a writer. With a reader present, opening
    // the FIFO for writing would succeed too, so the refusal has to come from the kind of file.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    feed(ping(5000));
    EXPECT_EQ(recorder.getStatus(0), NavFileRecorder::kOpenFailed);
    char byte = 0;
    // With no data, read returns 0 when no writer has the FIFO open and -1 when one does; both are
    // accepted.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "a line went into the FIFO";
    ::close(reader);
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST_F(NavFileRecorderTest, RecordsNobodyWritesAreTakenAndDropped) {
    struct Case {
        const char* name;
        bool page;
        int record;
    };
    // The settings are made by hand here, because configure sets the page as present. The pings
    // are a second apart, so each would give a line if recording were on.
    for (const Case& c : {Case{"switch off", true, 0}, Case{"no page", false, 1}}) {
        recorder.changePending([&](NavFileSettings& s) {
            s.fileName = "dropped";
            s.folder = folder();
            s.record = c.record;
            s.pagePresent = c.page;
            s.fileCount = c.page ? 1 : 0;
        });
        recorder.applySettings();
        for (int i = 0; i < 3; ++i) feed(ping(1000 + 1000 * i));
        EXPECT_EQ(recorder.queue().count(), 0u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(tmp.path() / "dropped.SB.nav")) << c.name;
    }
}

TEST_F(NavFileRecorderTest, SettingsSection) {
    // The folder's key is spelled "FileDirecotry" both when loading and when saving. Any other
    // spelling in the code would no longer find the folder in existing settings files.
    app.setProfileName(tmp.write("nav.ini", "[NavFile]\nFileName=line7\nFileDirecotry=C:\\Survey\\Nav\n"));
    recorder.loadSettings();
    EXPECT_EQ(recorder.pendingSettings().fileName, "line7");
    EXPECT_EQ(recorder.pendingSettings().folder, "C:\\Survey\\Nav");
    // Nothing is applied between this change and the save, so the file shows that the pending
    // settings are the ones saved.
    recorder.changePending([](NavFileSettings& s) { s.fileName = "line8"; });
    recorder.saveSettings();
    const std::string text = test::TempDir::read(tmp.file("nav.ini"));
    EXPECT_NE(text.find("FileName=line8"), std::string::npos) << text;
    EXPECT_NE(text.find("FileDirecotry=C:\\Survey\\Nav"), std::string::npos) << text;
}

TEST(NavFileRecorderThread, TheWriterWritesAndStopFreesWhatIsQueued) {
    test::TempDir tmp;
    COkarn2App app;
    NavFileRecorder recorder(app.profile(), [] { return TimeStamp{}; });
    recorder.start();
    ASSERT_TRUE(recorder.running());
    recorder.changePending([&](NavFileSettings& s) {
        s.fileName = "run";
        s.folder = tmp.path().string();
        s.record = 1;
        s.pagePresent = true;
        s.fileCount = 1;
    });
    // The settings go in before the record: a pass that still had recording off would take the
    // record and drop it.
    recorder.applySettings();
    ASSERT_EQ(recorder.enqueue(ping(1000)), NavFileSink::kTaken);
    ASSERT_TRUE(test::waitUntil([&] { return linesOf(tmp.path() / "run.SB.nav").size() == 1; }));
    // Many records at once: those the writer has not reached when it stops are freed there.
    for (int i = 0; i < 500; ++i) recorder.enqueue(ping(2000 + 10 * i));
    recorder.stop();
    EXPECT_FALSE(recorder.running());
    // After the stop the recorder names no file, although run.SB.nav stays on disk.
    EXPECT_EQ(recorder.getFileName(0), "");
    EXPECT_EQ(recorder.enqueue(ping(1)), NavFileSink::kNotTaken) << "stopped: nothing is taken";
}

}  // namespace
}  // namespace qv
