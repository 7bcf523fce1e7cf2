#pragma once
// One target marked on a waterfall: up to 1000 pings around the mark, the mark itself, the
// colour table and context that came with it, the operator's measurements, remarks and tag.
// A target is built by the dispatch from received messages or read from a target file, and
// is touched only by the user-interface thread.
//
// Stored files are always loadable: a target whose marked ping never arrived takes the held
// ping nearest the mark as its main ping, slots left empty by refused pings are skipped (the
// stored ping count is the number written), and a save writes a temporary file that is
// renamed over the target file only once it is whole.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/messages/SonarMessage.h"
#include "targets/model/TargetRecord.h"

namespace qv::glimmark {

class target {
public:
    target();
    // A new target whose serial block starts from the current serial values.
    explicit target(const SerialValues& serial);
    virtual ~target();
    target(const target&) = delete;
    target& operator=(const target&) = delete;

    TargetRecord record;
    TargetMeasurement measurement;
    SerialBlock serial;
    TagBlock tag;
    // The NextCandidate value given at capture; not stored in the file (-1: none).
    int32_t candidateNumber = -1;
    // Set by the geometry when it has worked out targetX, targetY and the ranges of this
    // target (not stored). Without it the exports leave the position out rather than
    // announce 0 as a position.
    bool positionComputed = false;

    // State 0, counts and marks -1, position and bottom fields 0, measurement initial, every
    // ping freed, no main ping.
    void reset();
    void clearSerialBlock();

    // Stores one SonarDataMessage as ping `index`; false when refused (not a data message,
    // a body of 240 bytes or less, or an index outside 0..999). The stored sample count is
    // the smaller of the header's count and what the body holds.
    bool addPing(int index, const SonarMessage& message);

    // 0 on success, -1 on failure (lastError() tells why). A failed load leaves the target
    // reset; a failed save leaves the file system as it was.
    int load();
    int save();

    // Paths shorter than two characters are ignored.
    void setPath(std::string_view windowsText);
    // The path as the program names it (Windows text); the file is at toNativePath of it.
    const std::string& filePath() const { return filePath_; }
    // -1 for a path shorter than two characters, else 0 when the file was removed.
    int deleteFile();

    const PingRecord* ping(int slot) const;
    PingRecord* ping(int slot);
    // Slots holding a ping among 0..999.
    int heldPingCount() const;
    const PingRecord* mainPing() const { return mainPing_; }
    PingRecord* mainPing() { return mainPing_; }
    // The ping of `slot` becomes the main ping (the views move the target point); false when
    // the slot is empty.
    bool setMainPingSlot(int slot);

    const std::string& lastError() const { return lastError_; }
    // The system's error number of the last failure, 0 for a failure of another kind.
    int lastErrorNumber() const { return lastErrorNumber_; }

private:
    void freePings();
    // The held ping whose number is nearest the marked ping, or null without pings.
    PingRecord* nearestToMark();
    void fail(const std::string& what, int errorNumber = 0);

    std::array<std::unique_ptr<PingRecord>, kMaxTargetPings> pings_;
    PingRecord* mainPing_ = nullptr;
    std::unique_ptr<PingRecord> ownMainPing_;  // a main ping read from a file
    std::string filePath_;
    std::string lastError_;
    int lastErrorNumber_ = 0;
};

// targetNumber of a saved target (state 8), otherwise its candidateNumber; -1 for none.
int32_t displayNumber(const target* t);

}  // namespace qv::glimmark
