#pragma once
// Turns the navigation-bearing messages of one input route (live, time port or playback)
// into values of its NavValueRecord, and fills each ping's header from that record.
//
// Not thread-safe: one bus worker drives a state. Everything it reads comes from outside
// (devices, the network, files) and is read strictly within the line or body it was given.

#include "navigation/parser/NavSentenceLog.h"
#include "navigation/parser/NavSentenceStore.h"
#include "navigation/parser/NavSourceDescriptor.h"
#include "navigation/parser/NavValueRecord.h"
#include "navigation/parser/SentenceParsers.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv {
class SonarMessage;
struct SonarMessageHeader;
struct SonarDataHeader;
}  // namespace qv

namespace qv::nav {

// A time stamp as messages carry it.
struct NavTimeStamp {
    int32_t seconds = 0;
    int32_t milliseconds = 0;
};

// Day of the year (1 = 1 January) of a date; 0 when the month is outside 1..12 or the year
// is 0 or below.
int dayOfYear(int day, int month, int year);

class NavParserState {
public:
    NavParserState() { reset(); }

    // Clears the sentence store, the log, the options, the last NMEA time and the message
    // version, and starts a fresh value record.
    void reset();

    // One bus message; the result code (see namespace result). 0 for a null message.
    int parseMessage(const SonarMessage* message);
    int parseMessage(const SonarMessageHeader& header, std::span<const uint8_t> body);

    // One sentence line with the source it came from (its typeId is ignored) and the time
    // stamp of the message that carried it. Every line is logged.
    int parseSentence(const NavSourceDescriptor& source, std::string_view text, int32_t seconds,
                      int32_t milliseconds);

    bool acceptSource(const NavSourceDescriptor& d, NavSlot slot) { return record_.acceptSource(d, slot); }
    void setMarkNumber(int32_t value) { record_.setMarkNumber(value); }

    // Expires stale values at the header's ping time, then writes the record's valid values
    // into the header wherever the sonar left them out. `headerKind` and `channel` select
    // which annotation-written bit applies.
    void fillPingHeader(SonarDataHeader& header, int headerKind, int channel);

    std::optional<NavSentenceLog::Entry> findStoredSentence(int position, int32_t sourceClass,
                                                            int32_t channel) const {
        return log_.find(position, sourceClass, channel);
    }

    // The parsed sentence fields, read by time synchronisation.
    const NavSentenceStore& navigation() const { return store_; }
    const NavValueRecord& record() const { return record_; }
    NavValueRecord& record() { return record_; }
    const NavSentenceLog& sentenceLog() const { return log_; }

    // Bit 0 (kOptionGxyAsGgu): GXY sentences are parsed as GGU. Bit 1
    // (kOptionTimeFromPositions): GLL, GGA, GXY and GGU also give the time fix.
    void setOptions(uint32_t options) { options_ = options; }
    uint32_t options() const { return options_; }
    // When off, EVT and EMA sentences are not parsed (played-back data keeps its own events).
    void setEventsEnabled(bool enabled) { eventsEnabled_ = enabled; }
    bool eventsEnabled() const { return eventsEnabled_; }

    NavTimeStamp lastNmeaTime() const { return lastNmeaTime_; }
    uint8_t messageVersion() const { return messageVersion_; }

private:
    NavValueRecord record_;
    NavSentenceStore store_;
    NavSentenceLog log_;
    uint32_t options_ = 0;
    NavTimeStamp lastNmeaTime_;
    uint8_t messageVersion_ = 0;
    bool eventsEnabled_ = true;
};

}  // namespace qv::nav
