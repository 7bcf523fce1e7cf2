/*
 * Drives the image capture end to end: line records go into its queue, its worker formats them and
 * writes JPEG strips to a temporary folder, and the tests read those back with the jpeginfo and
 * djpeg commands. The usual order is system type, switchOn, start, then feed, which returns once
 * the worker has taken the records. A strip may be written a little later, so some tests wait on
 * filesWritten as well. Names reported by the capture join folder and file with a backslash, while
 * the tests open the file with a slash.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "display/store/DisplaySettings.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "tests/display/processing/ProcessingFixture.h"
#include "tests/recording/hardcopy/HardCopyRecords.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::pairRecord;
using test::TraceSpec;
using test::waitUntil;

// A picture decoded by djpeg, the independent reader.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Collects the command's standard output, zero bytes included. status receives what pclose returns
// and is left alone when popen fails, which is why callers start it at -1.
std::string run(const std::string& command, int& status) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
        status = ::pclose(p);
    }
    return out;
}

bool jpeginfoAccepts(const std::string& path) {
    int status = -1;
    const std::string out = run("jpeginfo -c '" + path + "'", status);
    return status == 0 && out.find("OK") != std::string::npos;
}

Picture decode(const std::string& path) {
    int status = -1;
    const std::string pgm = run("djpeg -pnm '" + path + "'", status);
    Picture p;
    std::istringstream in(pgm);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    // Takes just the one whitespace byte after maxval. Skipping more could swallow pixels whose
    // value is that of a space or newline and shift the picture.
    in.get();
    // P5 is binary greyscale; a colour JPEG comes out as P6 and fails too, with a width and height
    // of 0.
    if (magic != "P5" || status != 0) return {};
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    in.read(reinterpret_cast<char*>(p.pixels.data()), static_cast<std::streamsize>(p.pixels.size()));
    return p;
}

TraceSpec pingOf(uint32_t i, int channel = 3) {
    TraceSpec s{.samples = 1500, .ping = i, .subsystem = ImageCaptureSettings::subsystemCode(channel),
                .displayChannel = channel};
    // Each ping raises the ramp by 3 levels, so lost or swapped rows show up in a comparison. Ping
    // 2, sample 700: (100 + 6) % 200 + 40 = 146. The largest value, 199 + 40 = 239, fits the byte.
    s.sample = [i](int32_t j) { return static_cast<uint8_t>((j / 7 + i * 3) % 200 + (j > 300 ? 40 : 0)); };
    return s;
}

class Capture : public test::ProcessingFixture {
protected:
    // Stops the worker before the base fixture goes down, and counts the records last. It also
    // runs after tests that stopped the capture themselves or did not start it, so stop() has to
    // accept both.
    void TearDown() override {
        capture.stop();
        ProcessingFixture::TearDown();
        EXPECT_EQ(DisplayMessage::liveCount(), baseRecords) << "every record was freed";
    }
    std::string folder() const { return tmp.path().string(); }
    // A channel present and switched on, as its page does it.
    void switchOn(int channel, const std::string& name, int units = 0) {
        capture.modifyEdited(channel, [&](ImageCaptureChannelSettings& s) {
            s.Present = 1;
            s.FileName = name;
            s.FileDirecotry = folder();
            // 0 cuts files by line count; above 0 it is the track length in metres that ends a
            // file.
            s.UnitsPerNewFile = units;
        });
        capture.applyChannelFormat(channel);
        capture.switchCapture(channel, true);
    }
    // Queues the records, never more than the queue holds at a time.
    void feed(const std::vector<TraceSpec>& specs, const std::function<void(HardCopyLineRecord&)>& edit = {}) {
        // Needs a started worker, or the waits run out. A failed ASSERT leaves only this helper,
        // and the calling test carries on.
        for (const TraceSpec& s : specs) {
            ASSERT_TRUE(waitUntil([&] { return capture.queue().count() < 1500; }));
            auto r = pairRecord(s);
            if (edit) edit(*r);
            ASSERT_EQ(capture.queueLine(std::move(r), false), 0);
        }
        // recordsTaken is a running total, so the target is the sum over the test's feeds: 80
        // single pings and then 2198 make 2278. Records queued directly are not in sent_, so a
        // feed after them would wait for the wrong total.
        const uint64_t all = sent_ += specs.size();
        ASSERT_TRUE(waitUntil([&] { return capture.recordsTaken() == all; }));
    }
    uint64_t sent_ = 0;
    ImageCaptureSettings capture{app, store, general, basics.clock};
};

TEST_F(Capture, TwoThousandTwoHundredLinesMakeOneStrip) {
    app.systemType = SystemType{4};
    switchOn(3, "survey");
    capture.start();
    ASSERT_TRUE(waitUntil([&] { return capture.getFileName(3) == folder() + "\\surveyH.jpg"; }));
    std::vector<TraceSpec> specs;
    for (uint32_t i = 0; i < 2200; ++i) specs.push_back(pingOf(i));
    feed(specs);
    ASSERT_TRUE(waitUntil([&] { return capture.filesWritten() == 1; }));
    const std::string path = folder() + "/surveyH.jpg";
    ASSERT_TRUE(jpeginfoAccepts(path)) << path;
    const Picture picture = decode(path);
    ASSERT_EQ(picture.width, 1728);
    ASSERT_EQ(picture.height, 2200);

    // The rows are the formatted lines, first line on top, within the error of quality 60.
    HardCopyEnvironment env;
    // The reference lines need the capture's own traits, sound speed and format, or the pictures
    // would differ by more than the JPEG loss.
    env.traits = hardCopyTraits(SystemType{4});
    env.waterSoundSpeed = [this] { return static_cast<double>(general.getWaterSoundSpeed()); };
    PrintFormating formatter(env);
    formatter.setFormat(capture.edited(3).format);
    formatter.reset();
    double difference = 0;
    std::vector<uint8_t> line(1728);
    for (uint32_t i = 0; i < 2200; ++i) {
        auto r = pairRecord(specs[i]);
        formatter.formatPairLine(r.get(), line);
        for (size_t x = 0; x < 1728; ++x) difference += std::abs(int{line[x]} - int{picture.pixels[i * 1728 + x]});
    }
    EXPECT_LT(difference / (2200.0 * 1728), 6.0) << "mean absolute difference";

    // That name is taken now; an empty name is the UTC date and time.
    EXPECT_EQ(capture.makeFileName(3, folder(), "survey"), folder() + "\\survey001H.jpg");
    EXPECT_EQ(capture.getFileName(3), folder() + "\\survey001H.jpg") << "the next file";
    EXPECT_TRUE(std::regex_match(capture.makeFileName(0, folder(), ""), std::regex(".*\\\\[0-9]{14}SB\\.jpg")));
}

TEST_F(Capture, DistanceModeCutsByTrackLength) {
    app.systemType = SystemType{4};
    switchOn(3, "track", 100);
    capture.start();
    // 5 knots, pings 0.5 s apart: 100 m after 100 / (5 x 0.5144) = 38.9 s, at the 79th ping.
    auto withSpeed = [](double knots, double seconds, bool valid) {
        return [=](HardCopyLineRecord& r) {
            SonarDataHeader& h = r.First->header;
            h.setSpeedKnots(knots);
            h.pingTime = 1'700'000'000 + static_cast<int32_t>(seconds);
            // pingTime carries the whole seconds and this field the rest: 38.5 s gives 38 and 500
            // ms.
            h.millisecondsToday = static_cast<uint32_t>((seconds - static_cast<int>(seconds)) * 1000);
            h.validityFlags = valid ? ValidSpeed : 0;
        };
    };
    // Fed one at a time so that the file count can be checked after each ping. At 38.5 s (i = 77)
    // the track is 99 m, at 39 s (i = 78) 100.3 m, which closes the file with 79 lines; the last
    // ping opens the next file.
    for (uint32_t i = 0; i < 80; ++i) {
        feed({pingOf(i)}, withSpeed(5.0, i * 0.5, true));
        EXPECT_EQ(capture.filesWritten(), i < 78 ? 0u : 1u) << "ping " << i;
    }
    EXPECT_EQ(decode(folder() + "/trackH.jpg").height, 79);

    // Equal times and a jump of 3000 s add nothing; a ping without a valid speed falls back
    // to the line count.
    std::vector<TraceSpec> same(2198, pingOf(0));
    feed(same, withSpeed(5.0, 5000, true));
    feed({pingOf(1)}, withSpeed(5.0, 8000, true));
    // The open file holds 1 + 2198 + 1 = 2200 lines, enough to end a strip cut by line count, yet
    // it stays open while the speeds are valid.
    EXPECT_EQ(capture.filesWritten(), 1u);
    // The speed is still 5 knots and only its flag is missing; that brings the line count back,
    // which this line takes past 2200.
    feed({pingOf(2)}, withSpeed(5.0, 8000.5, false));
    ASSERT_TRUE(waitUntil([&] { return capture.filesWritten() == 2; }));
    EXPECT_EQ(decode(folder() + "/track001H.jpg").height, 2201) << "1 + 2198 + 1 + 1 lines";
}

TEST_F(Capture, AFileEndsAtTheMostLinesAJpegHoldsInEveryMode) {
    app.systemType = SystemType{4};
    capture.setMostLinesPerFile(50);
    switchOn(3, "long", 100);
    capture.start();
    // Distance mode with a speed outside 0.01..10 m/s: no distance ever adds up.
    std::vector<TraceSpec> specs(120, pingOf(0));
    feed(specs, [](HardCopyLineRecord& r) {
        // 40 knots is about 20.6 m/s, so the 100 m are not reached and only the limit of 50 lines
        // can end a file.
        r.First->header.setSpeedKnots(40.0);
        r.First->header.validityFlags = ValidSpeed;
        r.First->header.pingTime += static_cast<int32_t>(r.First->header.pingNumber);
    });
    // 50 + 50 lines fill two files; the other 20 stay open until TearDown stops the capture.
    EXPECT_EQ(capture.filesWritten(), 2u);
    EXPECT_EQ(decode(folder() + "/longH.jpg").height, 50);
    EXPECT_EQ(decode(folder() + "/long001H.jpg").height, 50);
}

// A strip's name, free when it was chosen, made a FIFO before the strip is written (a reader
// waiting on it): the write is refused and nothing goes into the FIFO. A plain file is written
// whole.
TEST(CaptureFile, AStripWhoseNameIsAFifoIsRefused) {
    test::TempDir tmp;
    const std::vector<uint8_t> lines(ImageCaptureSettings::kLineBytes * 4, 128);
    const std::string fifo = tmp.file("strip.SS.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Non-blocking, since opening a FIFO for reading would otherwise wait for a writer. With this
    // reader in place a plain open for writing would succeed, so the refusal has to come from the
    // file's type.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(ImageCaptureSettings::writeJpeg(fifo, lines), ImageCaptureSettings::kJpegError);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
    ::close(reader);
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";

    EXPECT_EQ(ImageCaptureSettings::writeJpeg(tmp.file("plain.jpg"), lines), 0);
    EXPECT_TRUE(jpeginfoAccepts(tmp.file("plain.jpg")));
}

TEST_F(Capture, MissingFolderShowsInTheStatus) {
    app.systemType = SystemType{4};
    capture.modifyEdited(2, [&](ImageCaptureChannelSettings& s) {
        s.Present = 1;
        s.FileName = "x";
        s.FileDirecotry = folder() + "\\missing";
    });
    capture.switchCapture(2, true);
    capture.start();
    // No line has been queued yet: the worker finds the missing folder on its own.
    ASSERT_TRUE(waitUntil([&] { return capture.getStatus(2) == ImageCaptureSettings::kFolderMissing; }));
    feed({pingOf(0, 2)});
    EXPECT_TRUE(waitUntil([&] { return capture.getStatus(2) == ImageCaptureSettings::kFolderMissing; }))
        << "again on the next pass";
    // Switched off: the write fails, and its result is the status.
    capture.switchCapture(2, false);
    ASSERT_TRUE(waitUntil([&] { return capture.getFileName(2).empty(); }));
    EXPECT_LT(capture.getStatus(2), 0);
    EXPECT_NE(capture.getStatus(2), ImageCaptureSettings::kFolderMissing);
}

TEST_F(Capture, StopWritesTheOpenFilesAndFreesTheQueue) {
    app.systemType = SystemType{4};
    switchOn(2, "stop");
    capture.start();
    feed({pingOf(0, 2), pingOf(1, 2), pingOf(2, 2)});
    // Queued without waiting, so stop() may find some still in the queue. How many reach the strip
    // depends on timing; only the three fed above are certain, hence a height of at least 3.
    for (uint32_t i = 0; i < 300; ++i) capture.queueLine(pairRecord(pingOf(i, 2)), false);
    capture.stop();
    EXPECT_EQ(DisplayMessage::liveCount(), baseRecords);
    EXPECT_GE(decode(folder() + "/stopL.jpg").height, 3);
    EXPECT_EQ(capture.getFileName(2), "");
    EXPECT_EQ(capture.queueLine(pairRecord(pingOf(0, 2)), false), -1) << "no queue once stopped";
}

// The producer with the real settings: a refused line turns that channel's capture off, in
// the capture settings and on the display channel.
TEST_F(Capture, ARefusedLineSwitchesTheChannelOff) {
    app.systemType = SystemType{4};
    services.capture = &capture;
    services.captureControl = &capture;
    configure(2, [](DisplayChannelSettings& s) {
        s.pairFlag = 1;
        s.subsystemCode = 20;
        s.sonarChannel = 0;
    });
    switchOn(2, "refused");  // the worker is not started: its queue refuses
    EXPECT_EQ(store.getChannel(2).captureEnable, 1);
    auto p = makeProcessor(2);
    test::Side port = test::makeSide(std::vector<int16_t>(200, 300), 40000);
    test::Side starboard = port;
    p->processSideScanChannel(test::pingMessage(20, 0), port.view(), starboard.view(), MessageSourceSonarData);
    records();
    EXPECT_EQ(capture.edited(2).format.Enabled, 0);
    EXPECT_EQ(store.getChannel(2).captureEnable, 0);
}

TEST_F(Capture, LoadAndSaveOfTheChannels) {
    // Mixes valid and out-of-range values. UnitsPerNewFile is held to 0..100000; Replication 9
    // comes back as 1, InvertGray 2 as 0 and DepthLabelBackground 7 as 1. The keys
    // DepthLabelTextShade and EventMarkNumber fill the members DepthLabelText and EventLabel.
    std::ofstream(tmp.file("settings.ini")) << "[ImageCapture3]\nFileName=line\nFileDirecotry=D:\\img\nUnitsPerNewFile=250000\n"
                                               "Replication=9\nDepthLabelTextShade=1\nEventMarkNumber=0\nInvertGray=2\n"
                                               "DepthLabelBackground=7\n[ImageCapture1]\nUnitsPerNewFile=-5\n";
    capture.modifyEdited(3, [](ImageCaptureChannelSettings& s) {
        s.format.Enabled = 1;
        s.Present = 1;
    });
    capture.loadSettings();
    const ImageCaptureChannelSettings c3 = capture.edited(3);
    EXPECT_EQ(c3.FileName, "line");
    EXPECT_EQ(c3.FileDirecotry, "D:\\img");
    EXPECT_EQ(c3.UnitsPerNewFile, 100000);
    EXPECT_EQ(c3.format.Replication, 1);
    EXPECT_EQ(c3.format.DepthLabelText, 1);
    EXPECT_EQ(c3.format.EventLabel, 0);
    EXPECT_EQ(c3.format.InvertGray, 0);
    EXPECT_EQ(c3.format.DepthLabelBackground, 1);
    // The file has no such key and a plain HardCopyFormat starts at 0, so this 1 is the capture's
    // own initial value.
    EXPECT_EQ(c3.format.EventsActive, 1);
    EXPECT_EQ(c3.format.Enabled, 1) << "untouched by a load";
    EXPECT_EQ(c3.Present, 1) << "untouched by a load";
    EXPECT_EQ(capture.edited(1).UnitsPerNewFile, 0);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(capture.edited(c).format.Frequency, ImageCaptureSettings::subsystemCode(c));

    // Emptied first, so that what is found below was written by saveSettings and not left over
    // from the text above.
    std::ofstream(tmp.file("settings.ini"), std::ios::trunc).flush();
    capture.saveSettings();
    std::ifstream in(tmp.file("settings.ini"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    EXPECT_EQ(all.find("[ImageCapture1]"), std::string::npos) << "only present channels are saved";
    size_t at = all.find("[ImageCapture3]");
    ASSERT_NE(at, std::string::npos);
    for (const char* key : {"FileName", "FileDirecotry", "UnitsPerNewFile", "InvertGray", "GroundRange", "SpeedCorrect",
                            "Replication", "RemoveBanner", "DepthScaleRemoval", "DepthLabelRemoval",
                            "DepthLabelBackground", "DepthLabelTextShade", "EventsActive", "EventMarkNumber",
                            "Annotation", "EventBackground", "AnnotationTextShade"}) {
        // Each search starts past the previous hit, so a key out of order is not found. The
        // newline before and the = after keep Annotation from matching AnnotationTextShade.
        const size_t found = all.find(std::string("\n") + key + "=", at);
        ASSERT_NE(found, std::string::npos) << key << " in order";
        at = found + 1;
    }
}

}  // namespace
}  // namespace qv
