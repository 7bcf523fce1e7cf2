#pragma once
// Our stand-in for a GNSS receiver with a heading sensor on a serial port: it opens a
// pseudo-terminal and writes NMEA-0183 sentences to it, which the program reads through the
// terminal's other end as its navigation port (a symbolic link can give that end the name
// the program's settings point at). It either follows the towfish's survey track (GGA, RMC,
// VTG and HDT at 1 to 10 fixes a second, ZDA once a second, all at the time of the fix) or
// replays a recorded log at its own pace.
//
// Nobody need read the terminal: when its buffer is full the stale sentences are thrown away
// (and counted), so a reader that comes late gets fresh ones.
//
// In a test:
//   standin::GnssStandin gnss({.linkPath = tmp.file("nav0")});
//   ASSERT_TRUE(gnss.start());
//   ... open tmp.file("nav0") and read the sentences ...

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "standins/gnss/NmeaReplay.h"
#include "standins/track/SurveyTrack.h"

namespace qv::standin {

struct GnssStandinOptions {
    // A symbolic link to the terminal, made at the start (replacing a link of that name, never
    // another kind of file) and removed at the stop. Empty: none.
    std::string linkPath;
    int fixesPerSecond = 1;  // 1..10
    SurveyTrackSettings track;
    // A log to replay in place of the track.
    std::optional<NmeaReplay> replay;
};

class GnssStandin {
public:
    explicit GnssStandin(GnssStandinOptions options = {});
    ~GnssStandin();
    GnssStandin(const GnssStandin&) = delete;
    GnssStandin& operator=(const GnssStandin&) = delete;

    // Opens the terminal, makes the link and starts writing. False (with error) when the
    // terminal or the link cannot be had.
    bool start(std::string* error = nullptr);
    void stop();
    // Without start(): opens the terminal and the link only, for a test that steps by hand.
    bool open(std::string* error = nullptr);

    // The terminal's device path (the end the program opens).
    std::string terminalPath() const { return terminalPath_; }

    // Writes what is due by the monotonic time nowMs, the track's fixes at wall time unixMs.
    // Returns the sentences written.
    int step(int64_t nowMs, int64_t unixMs);

    uint64_t sentencesWritten() const { return written_.load(); }
    uint64_t sentencesDropped() const { return dropped_.load(); }
    uint64_t fixesWritten() const { return fixes_.load(); }

private:
    void loop();
    void writeSentence(const std::string& sentence);
    void close();

    GnssStandinOptions options_;
    SurveyTrack track_;
    int master_ = -1;
    int slave_ = -1;  // kept open: the terminal stays usable while nobody else has it open
    std::string terminalPath_;
    bool linked_ = false;

    // Schedule (the stepping thread's own).
    bool started_ = false;
    int64_t nextMs_ = 0;
    int64_t lastDateSecond_ = -1;
    size_t nextGroup_ = 0;

    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> fixes_{0};
    std::atomic<bool> running_{false};
    std::mutex stopMutex_;
    std::thread thread_;
};

}  // namespace qv::standin
