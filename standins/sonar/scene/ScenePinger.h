#pragma once
// Streams the synthetic scene as the sonar would: for every subsystem whose pinging is on, one
// ping per interval (a side-scan pair of channels 0 and 1, one sub-bottom trace per channel,
// or one message per receive element of an interferometric subsystem 40..42), each handed to
// the sender as a complete type-80 message. The schedule runs on the caller's monotonic time,
// so the stand-in drives it from its loop and tests from a fake clock. Each ping carries the
// time it was made: the sonar's clock (setClock) at its moment in the schedule, or, without a
// clock, the scene's start time plus the time since the subsystem's first ping.
//
// Making a ping of 2 x 16 K samples takes about a millisecond. When the subsystems' rates ask
// for more making than half the pinger's time (a load test that looks for the program's
// ceiling), the side-scan and sub-bottom pings come from a ring made ahead: each subsystem
// keeps the last kRingPings pings it made, and a ping is sent as the ring's copy of an earlier
// one with its own number, time, position and altitude (SeafloorScene::restamp); every
// kRemakeEvery-th ping is made anew for its own place on the scene's track and goes into the
// ring, so what the pings show moves on along the track. At ordinary rates every ping is made
// for its own number and time, as before.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "standins/sonar/scene/SeafloorScene.h"

namespace qv::standin {

class ScenePinger {
public:
    using Sender = std::function<void(SonarMessagePtr)>;
    // The sonar's wall clock: ms since 1970, UTC.
    using Clock = std::function<int64_t()>;
    // Whether a ping may go now; a ping refused is counted and not made (a sonar whose link
    // cannot take its data drops it).
    using Room = std::function<bool()>;

    // Whether the receiver still takes what it is sent: while it does not (a program that has
    // stopped reading, on its way out), the pings due are neither made nor counted as sent or
    // dropped (nor those dropped since the last ping sent); their numbers go by all the same.
    using Reading = std::function<bool()>;
    // Lets the link take what was queued so far (a non-blocking write).
    using Drain = std::function<void()>;

    static constexpr int kRingPings = 32;
    // Prime to the ring's size: every slot is made anew in turn. Making a ping costs about as much
    // as sending thirty copies, so one in 127 keeps the making to a small share of a load test.
    static constexpr int kRemakeEvery = 127;

    struct Counts {
        uint64_t pings = 0;     // a side-scan pair, an interferometric ping: one each
        uint64_t messages = 0;
        uint64_t bytes = 0;     // of the messages, as framed on the link
        uint64_t dropped = 0;   // pings not made: no room
        uint64_t unread = 0;    // pings not made: the receiver was not reading
        uint64_t fromRing = 0;  // pings sent as a restamped copy from the ring
        // Interval 0 only: steps that found no room for its next ping (it waits for the link,
        // so this is no loss, but says how often the link held the offer back).
        uint64_t heldBack = 0;
    };

    ScenePinger(const SeafloorScene& scene, Sender send);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setRoom(Room room) { room_ = std::move(room); }
    // Room for the pings of interval 0; unset, the same as setRoom's. A stricter one keeps part
    // of the link for the paced subsystems, whose pings are lost when no room is left.
    void setFreeRunningRoom(Room room) { freeRunningRoom_ = std::move(room); }
    void setReading(Reading reading) { reading_ = std::move(reading); }
    // A step that comes late owes the pings due meanwhile and makes them in rounds, one ping a
    // subsystem a round; the drain runs before each round after the first, so that the link
    // takes a round before the next is judged for room. A sonar's link takes its pings as they
    // are made: without the drain, the stand-in's own delay would fill its backlog in one go and
    // count as pings the receiver did not take.
    void setDrain(Drain drain) { drain_ = std::move(drain); }
    // The share of the pinger's time that making every ping as it goes may take before the
    // ring serves (0.5); 0 always, a large number never.
    void setMakingShare(double share) { makingShare_ = share; }
    // Whether the last step sent from the ring.
    bool fromRing() const { return fromRing_; }

    // Pinging of one subsystem: side-scan subsystems (20..22) send pairs, element subsystems
    // (40..42) every element, subsystem 0 `channels` sub-bottom traces. The first ping goes at the next step.
    // Interval 0: as many pings as the receiver takes (up to a hundred a step), for a load test
    // that looks for the receiver's ceiling; a ping without room then waits for the next step,
    // and such a subsystem is not due (nextDueMs) until there is room again. Each step serves
    // the paced subsystems first, then one ping of each subsystem in turn (the first in turn
    // moving on from step to step), so no subsystem takes the whole link.
    // A subsystem's ping numbers run on across off and on and a changed interval, as a sonar's
    // do: a number that went back would read as a new survey to the program.
    void setPinging(uint8_t subsystem, bool on, uint32_t intervalMs, uint8_t channels = 1);
    bool pinging(uint8_t subsystem) const;
    // The monotonic time the next ping of any subsystem is due; none while nothing pings or
    // only subsystems of interval 0 ping and there is no room for them.
    std::optional<int64_t> nextDueMs() const;

    // Sends every ping due by nowMs (monotonic); returns how many messages were sent.
    int step(int64_t nowMs);

    // What went out per subsystem since the start.
    const std::map<uint8_t, Counts>& counts() const { return counts_; }

    // How late the steps came for the paced subsystems (the pinger's own delay, whatever the
    // receiver does): steps later than kLateMs after a ping was due, and the latest.
    static constexpr int64_t kLateMs = 20;
    struct Lateness {
        uint64_t lateSteps = 0;
        int64_t longestMs = 0;
    };
    Lateness lateness() const { return lateness_; }

private:
    struct Schedule {
        uint32_t intervalMs = 100;
        uint8_t channels = 1;
        bool started = false;
        int64_t firstMs = 0;
        int64_t nextMs = 0;
        uint32_t ping = 0;
        uint64_t droppedSinceSent = 0;
    };

    // The pings a subsystem made last, by ping number modulo kRingPings.
    struct Ring {
        std::array<std::vector<SonarMessagePtr>, kRingPings> kept;
        double makeMs = 0;  // what making one of its pings takes (wall time, smoothed)
    };

    int sendPing(uint8_t subsystem, const Schedule& s, const PingStamp& stamp, bool fromRing);
    std::vector<SonarMessagePtr> makePing(uint8_t subsystem, const Schedule& s, const PingStamp& stamp);
    bool ringServes() const;

    const SeafloorScene& scene_;
    Sender send_;
    Clock clock_;
    // Whether a ping of this schedule may go now: the receiver reads and there is room.
    bool mayGo(const Schedule& s) const;

    Room room_;
    Room freeRunningRoom_;
    Reading reading_;
    Drain drain_;
    Lateness lateness_;
    uint32_t turn_ = 0;  // where the round of free-running subsystems starts
    double makingShare_ = 0.5;
    bool fromRing_ = false;
    std::map<uint8_t, Ring> rings_;
    std::map<uint8_t, Schedule> schedules_;
    std::map<uint8_t, uint32_t> nextPing_;  // of subsystems switched off: where their numbers go on
    std::map<uint8_t, Counts> counts_;
};

}  // namespace qv::standin
