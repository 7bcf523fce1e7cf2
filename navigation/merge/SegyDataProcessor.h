#pragma once
// The navigation merge: the first observer of the sonarInputBus. In the bus's first pass it
// takes every ping (SonarDataMessage) and completes its header in place before any other
// observer reads it. Despite its name it writes no SEG-Y.
//
// Runs on the bus worker thread only. Other threads reach it through change counters and
// requests that it picks up on its next pass.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "core/bus/MessageObserver.h"
#include "navigation/merge/PingCompletion.h"
#include "navigation/parser/NavParserState.h"
#include "navigation/settings/NavSettings.h"

namespace qv {

class NavigationNeighbours;

// The three input routes of navigation values, each with its own parser state.
enum class NavRoute : int { Live = 0, TimePort = 1, Playback = 2 };

class SegyDataProcessor : public MessageObserver {
public:
    static constexpr int16_t kSlotTimeoutSeconds = 15;
    static constexpr uint32_t kOptionGxyAsGgu = 1;
    static constexpr uint32_t kOptionTimeFromPositions = 2;

    // settingsCopy: a whole copy of the navigation settings in force, taken when the change
    // counter says so.
    SegyDataProcessor(NavigationNeighbours& neighbours, std::function<NavSettings()> settingsCopy);

    // The bus's first pass: message null (source -1) in an idle pass.
    void preProcess(SonarMessage* message, int32_t source, int32_t extra = 0) override;

    // From any thread: take a new copy of the settings on the next pass.
    void settingsChanged() { changeCounter_.fetch_add(1); }
    // From any thread: on the next pass all event entries take this mark number.
    void requestEventNumberReset(uint32_t markNumber);

    // Which parser state a message from this source goes to; none for sources the merge
    // ignores. timePort is the NavTime port number (0 none).
    static std::optional<NavRoute> route(const SonarMessage& message, int32_t source, int timePort);

    // The newest log line of the live state n places back, from its status ("OK:" or "??:")
    // on. Bus thread only (the caller is an observer or a test stepping the bus).
    std::optional<std::string> findLastSentence(int n) const;
    // The newest log lines of the live state (up to kRecentSentences, newest first), as
    // findLastSentence gives them: a copy taken on the bus thread whenever a line was logged,
    // readable from any thread.
    static constexpr int kRecentSentences = 12;
    std::vector<std::string> recentSentences() const;

    // Program milliseconds of the last position and of the last navigation value, -1 never.
    int64_t lastPositionMs() const { return lastPositionMs_.load(); }
    int64_t lastNavigationMs() const { return lastNavigationMs_.load(); }

    // Bus-thread state, for tests.
    const NavSettings& workingSettings() const { return settings_; }
    const PingCompletion& pingCompletion() const { return completion_; }
    const nav::NavParserState& state(NavRoute r) const { return states_[static_cast<size_t>(r)]; }

private:
    NavigationNeighbours& neighbours_;
    std::function<NavSettings()> settingsCopy_;
    std::atomic<int> changeCounter_{1};
    std::atomic<bool> resetRequested_{false};
    std::atomic<uint32_t> resetMark_{0};
    std::atomic<int64_t> lastPositionMs_{-1};
    std::atomic<int64_t> lastNavigationMs_{-1};

    // Bus thread only.
    NavSettings settings_;
    PingCompletion completion_;
    std::array<nav::NavParserState, 3> states_;

    void parseNmeaText(SonarMessage& message, NavRoute route, int32_t source);
    int parse(SonarMessage& message, NavRoute route);
    // A cable counter's second value: a float at valueOffset, taken when the int16 at
    // validOffset is not 0 and the body holds both.
    void takeSecondCableValue(std::span<const uint8_t> body, size_t valueOffset, size_t validOffset);
    void completePing(SonarMessage& ping, NavRoute route);
    // Bus thread: takes the copy of the newest lines when the live log moved.
    void copyRecentSentences();

    uint64_t copiedLogCount_ = ~uint64_t{0};  // bus thread only
    mutable std::mutex recentMutex_;
    std::vector<std::string> recent_;  // under recentMutex_
};

}  // namespace qv
