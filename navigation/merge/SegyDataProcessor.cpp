/*
 * Runs on the bus for each message: preProcess takes over pending settings and mark resets, picks
 * a route from the message's source and passes the message to that route's parser state. Sensor
 * messages update the state's navigation record, and a sonar ping is then filled from the record
 * of its own route, so playback and live values do not mix. Event numbers, cable values and times
 * found on the way go back through NavigationNeighbours. Other threads leave their requests in
 * atomics and read the recent sentences from a copy under a lock.
 */
#include "navigation/merge/SegyDataProcessor.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "navigation/merge/NavigationNeighbours.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {
template <class T>
T readLe(std::span<const uint8_t> body, size_t offset) {
    // memcpy copes with any alignment in the body; the caller must have checked that the bytes are
    // there.
    T v{};
    std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}
}  // namespace

SegyDataProcessor::SegyDataProcessor(NavigationNeighbours& neighbours,
                                     std::function<NavSettings()> settingsCopy)
    : neighbours_(neighbours), settingsCopy_(std::move(settingsCopy)) {
    for (auto& st : states_) st.record().setAllTimeouts(kSlotTimeoutSeconds);
    // Played-back data carries its own events: its EVT and EMA sentences are not parsed again.
    states_[static_cast<size_t>(NavRoute::Playback)].setEventsEnabled(false);
}

void SegyDataProcessor::requestEventNumberReset(uint32_t markNumber) {
    // The mark is stored before the flag, so the bus thread that sees the flag reads this mark or
    // a newer one.
    resetMark_.store(markNumber);
    resetRequested_.store(true);
}

std::optional<NavRoute> SegyDataProcessor::route(const SonarMessage& message, int32_t source,
                                                 int timePort) {
    switch (source) {
    case MessageSourcePlayback:
    case MessageSourceBathyEnginePlayback:
        return NavRoute::Playback;
    case MessageSourceSensor:
        // A time port of 0 means none is set. With time port 3, text on channel 3 goes to
        // TimePort, while text on channel 1 and other message types on channel 3 go to Live.
        if (message.header.type == MessageType::NmeaTextMessage && timePort != 0 &&
            message.header.channel == timePort) {
            return NavRoute::TimePort;
        }
        return NavRoute::Live;
    case MessageSourceSonarCommand:
    case MessageSourceSonarData:
    case MessageSourceLocal:
    case MessageSourceDisplay:
    case MessageSourceBathyEngine:
        return NavRoute::Live;
    default:
        return std::nullopt;
    }
}

void SegyDataProcessor::preProcess(SonarMessage* message, int32_t source, int32_t) {
    // The counter is cleared before the copy is made, so a change counted during the copy is
    // picked up by the next call rather than lost.
    if (changeCounter_.exchange(0) != 0) {
        settings_ = settingsCopy_();
        const uint32_t options = kOptionTimeFromPositions | (settings_.GXYasGGU ? kOptionGxyAsGgu : 0);
        for (auto& st : states_) st.setOptions(options);
    }
    if (resetRequested_.exchange(false)) completion_.resetEventNumbers(resetMark_.load());
    // Settings and resets are taken over even when there is no message.
    if (!message) return;
    auto r = route(*message, source, settings_.navTimePort().port);
    if (!r) return;
    const auto body = message->body();
    switch (message->header.type) {
    case MessageType::NmeaTextMessage:
        parseNmeaText(*message, *r, source);
        break;
    case MessageType::AttitudeMessage:
    case MessageType::PressureSensorMessage:
    case MessageType::AltimeterMessage:
    case MessageType::KpValueMessage:
        if (!neighbours_.bathymetrySystem()) parse(*message, *r);
        break;
    case MessageType::AuxSensorValueMessage:
        takeSecondCableValue(body, 16, 22);
        parse(*message, *r);
        break;
    case MessageType::BathyAttitudeMessage:
    case MessageType::BathyEnvironmentMessage:
    case MessageType::BathyAltitudeMessage:
    case MessageType::BathyPositionMessage:
        parse(*message, *r);
        break;
    case MessageType::SensorMessage8060:
        takeSecondCableValue(body, 4, 10);
        parse(*message, *r);
        break;
    case MessageType::SonarDataMessage:
        completePing(*message, *r);
        break;
    default:
        break;
    }
    copyRecentSentences();
}

void SegyDataProcessor::copyRecentSentences() {
    // The log count serves as a change test, so the strings are rebuilt only after the live log
    // has grown.
    const uint64_t logged = states_[static_cast<size_t>(NavRoute::Live)].sentenceLog().count();
    if (logged == copiedLogCount_) return;
    copiedLogCount_ = logged;
    std::vector<std::string> lines;
    lines.reserve(kRecentSentences);
    for (int i = 0; i < kRecentSentences; ++i) {
        std::optional<std::string> line = findLastSentence(i);
        if (!line) break;
        lines.push_back(std::move(*line));
    }
    // The lines are built before the lock is taken and the old ones are freed after it is
    // released, so readers wait only for the swap.
    std::lock_guard lock(recentMutex_);
    recent_.swap(lines);
}

std::vector<std::string> SegyDataProcessor::recentSentences() const {
    std::lock_guard lock(recentMutex_);
    return recent_;
}

void SegyDataProcessor::takeSecondCableValue(std::span<const uint8_t> body, size_t valueOffset,
                                             size_t validOffset) {
    // The body must reach past both the 4-byte value and the 2-byte valid flag: offsets 16 and 22
    // need 24 bytes, offsets 4 and 10 need 12. A shorter body is ignored.
    if (body.size() < std::max(valueOffset + 4, validOffset + 2)) return;
    if (readLe<int16_t>(body, validOffset) != 0) neighbours_.setSecondCableValue(readLe<float>(body, valueOffset));
}

int SegyDataProcessor::parse(SonarMessage& message, NavRoute route) {
    return states_[static_cast<size_t>(route)].parseMessage(&message);
}

void SegyDataProcessor::parseNmeaText(SonarMessage& message, NavRoute route, int32_t source) {
    const bool parsedHere = !neighbours_.bathymetrySystem() || neighbours_.navigationKeptOnBathySystem();
    // When navigation is left to the bathymetry engine, only time port sentences still pass, and
    // only if the system type asks for them.
    if (!parsedHere && !(route == NavRoute::TimePort && neighbours_.bathyNavTimePort())) return;
    nav::NavParserState& st = states_[static_cast<size_t>(route)];
    const bool live = parsedHere && route == NavRoute::Live;
    uint32_t mark = 0;
    if (live) {
        // The state is first brought to the current event number, so a difference after parsing
        // can only come from the sentence. If 41 is current and the state holds 57 afterwards, 57
        // is reported; playback and time port sentences never change the setting.
        mark = neighbours_.pingSettings().markNumber;
        if (static_cast<uint32_t>(st.record().values().markNumber) != mark) st.setMarkNumber(static_cast<int32_t>(mark));
    }
    const int result = parse(message, route);
    if (live && static_cast<uint32_t>(st.record().values().markNumber) != mark) {
        neighbours_.setMarkNumber(static_cast<uint32_t>(st.record().values().markNumber));
    }
    // With a time port set, only its sentences feed the time synchronisation; without one, a timed
    // sentence from whichever route does.
    if (neighbours_.gpsTimeSync() &&
        (result == nav::result::PositionWithTime || result == nav::result::TimeOnly) &&
        (settings_.navTimePort().port == 0 || route == NavRoute::TimePort)) {
        neighbours_.navigationTimeParsed(st, source == MessageSourceSensor);
    }
    const int64_t now = neighbours_.tickMs();
    if (result == nav::result::PositionWithoutTime || result == nav::result::PositionWithTime) {
        lastPositionMs_.store(now);
    }
    // This relies on the numeric order of the result codes: a code below PositionWithoutTime does
    // not count as fresh navigation.
    if (result >= nav::result::PositionWithoutTime) lastNavigationMs_.store(now);
}

void SegyDataProcessor::completePing(SonarMessage& ping, NavRoute route) {
    auto pr = PingCompletion::route(ping.header.subsystem, ping.header.channel);
    SonarDataHeader* header = sonarDataHeader(ping);
    if (!pr || !header) return;
    nav::NavParserState& st = states_[static_cast<size_t>(route)];
    st.parseMessage(&ping);  // notes the sonar's message version
    // The record goes in before complete runs, so manual values and the computed depth and layback
    // replace the recorded ones and not the other way round.
    st.fillPingHeader(*header, pr->headerKind, ping.header.channel);
    PingCompletionSettings s = neighbours_.pingSettings();
    s.heightOffset = settings_.activeOffsets[kOffsetHeight];
    PingCompletionEffects fx = completion_.complete(ping, s, neighbours_.lastBathyElementChannel());
    // Set only when a cable-out sensor is the source, so other pings leave the general settings
    // untouched.
    if (fx.settingsChanged) neighbours_.applyPingEffects(fx);
}

std::optional<std::string> SegyDataProcessor::findLastSentence(int n) const {
    auto e = states_[static_cast<size_t>(NavRoute::Live)].findStoredSentence(n, -1, -1);
    if (!e) return std::nullopt;
    // From the status on, up to the entry's NUL (never past the entry).
    const char* from = e->data() + 2;
    // The search is limited to what remains after the two skipped bytes, so an entry without a NUL
    // yields the whole remainder.
    const size_t room = e->size() - 2;
    const void* nul = std::memchr(from, '\0', room);
    return std::string(from, nul ? static_cast<size_t>(static_cast<const char*>(nul) - from) : room);
}

}  // namespace qv
