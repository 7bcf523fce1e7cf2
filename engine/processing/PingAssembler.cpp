/*
 * Sorts incoming element messages into port and starboard slots until a ping is complete, then
 * acts according to index_. Index 0 stamps the headers, obtains the altitude and passes the
 * messages on to one of the workers 1 to 6; other indexes run the angle finder, post its
 * bathymetry and free the messages. The slots own the messages, while the view arrays hold plain
 * pointers to the same objects for the finders, so both must change together. A ping works with
 * one copy of the parameters, because its counts decide where elements go and when the ping is
 * full.
 */
#include "engine/processing/PingAssembler.h"

#include <cmath>
#include <cstring>

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"

namespace qv::engine {

namespace {

// Both sides need 1 to 16 elements. The slot indexes and the access to the last starboard element
// rest on this.
bool countsUsable(const ProcessingParameterBlock& p) {
    return p.PortArrayElements >= 1 && p.PortArrayElements <= PingAssembler::kSlots && p.StbdArrayElements >= 1 &&
           p.StbdArrayElements <= PingAssembler::kSlots;
}

// Pitch and roll codes: degrees / 180 x 32768, truncated, the low 16 bits.
int16_t attitudeCode(float degrees) {
    // 90 degrees becomes 16384 and -90 becomes -16384. 180 gives 32768, which wraps to -32768, the
    // same direction. An infinite or undefined angle becomes 0.
    const double scaled = std::trunc(static_cast<double>(degrees) / 180.0 * 32768.0);
    if (!std::isfinite(scaled)) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(scaled) & 0xFFFF));
}

}  // namespace

// The records, workers, situation and output are kept by reference and must outlive the
// assembler's use of them.
PingAssembler::PingAssembler(int index, EngineRecords& records, WorkerPool& workers, SituationState& situation,
                             EngineOutput& output, AngleFinderFactory angleFinders)
    : index_(index),
      records_(records),
      workers_(workers),
      situation_(situation),
      output_(output),
      angleFinders_(std::move(angleFinders)) {}

PingAssembler::~PingAssembler() { reset(); }

// The views are cleared along with their owners, or they would point at freed messages. A
// messageCount_ of 0 makes the next message start a new ping with fresh parameters; the altitude
// history and the finders stay.
void PingAssembler::reset() {
    for (auto& m : port_) m.reset();
    for (auto& m : starboard_) m.reset();
    portView_.fill(nullptr);
    starboardView_.fill(nullptr);
    pingNumber_ = 0;
    messageSize_ = 0;
    messageCount_ = 0;
}

void PingAssembler::takeParameters() { parameters_ = records_.assembler(index_).parameters.get(); }

// The view is as long as the configured count and may hold null entries until process() has
// checked the ping for completeness.
std::span<const SonarMessage* const> PingAssembler::side(int s) {
    return s == 0 ? std::span<const SonarMessage* const>(portView_.data(), parameters_.PortArrayElements)
                  : std::span<const SonarMessage* const>(starboardView_.data(), parameters_.StbdArrayElements);
}

// Hands fn a writable header for each filled slot and passes over empty ones.
template <class Fn>
void PingAssembler::forEachElement(Fn&& fn) {
    for (int s = 0; s < 2; ++s) {
        auto& slots = s == 0 ? port_ : starboard_;
        const int count = s == 0 ? parameters_.PortArrayElements : parameters_.StbdArrayElements;
        for (int i = 0; i < count; ++i) {
            if (SonarMessage* m = slots[static_cast<size_t>(i)].get()) fn(*sonarDataHeader(*m));
        }
    }
}

// Hands the result back unchanged, so a return statement can count and reject in one step. With
// result 0 it serves only to count a discarded ping.
int32_t PingAssembler::reject(int32_t result, bool counted) {
    if (counted && index_ >= 0 && index_ < kChannelCount) records_.statistics[static_cast<size_t>(index_)].partialPings.fetch_add(1);
    return result;
}

// The message is moved from the caller only when it is stored. On a negative result the caller
// still owns it; 0 means that the assembler took it, even if the ping was then thrown away.
int32_t PingAssembler::process(SonarMessagePtr& message, int worker) {
    if (worker > 6 || worker < 0) return RejectedDisabled;
    if (!message) return reject(RejectedDisabled, true);
    const AssemblerControl& control = records_.assembler(index_);
    if (messageCount_ == 0) takeParameters();
    if (!control.parametersReceived.load() || parameters_.Processing == 0) {
        // The block may have arrived since this ping began.
        takeParameters();
        if (!control.parametersReceived.load() || parameters_.Processing == 0) return RejectedDisabled;
    }
    if (message->header.type != SonarDataMessage) return reject(RejectedType, true);
    if (message->bodySize() <= kSonarDataHeaderSize) return reject(RejectedShort, true);
    // Element e is index e / 2 of the port (even e) or starboard (odd e) side. Counts outside
    // 1..16, or an index not below its own side's count, cannot be placed in the 16-slot
    // tables. (With equal counts this is the same as e <= Port + Stbd - 1.)
    const int element = message->header.channel;
    const int k = element / 2;
    const bool portElement = element % 2 == 0;
    // Reads parameters_ at each call, so the same test can be repeated after a new ping has
    // brought other counts.
    auto placeable = [&] {
        return countsUsable(parameters_) &&
               k < (portElement ? parameters_.PortArrayElements : parameters_.StbdArrayElements);
    };
    if (!placeable()) return reject(RejectedElement, true);

    const SonarDataHeader& header = *sonarDataHeader(*message);
    // The first message fixes ping number and body size for the whole ping. One that differs ends
    // the ping in assembly and becomes the first of the next.
    if (messageCount_ == 0) {
        pingNumber_ = header.pingNumber;
        messageSize_ = message->bodySize();
    } else if (header.pingNumber != pingNumber_ || message->bodySize() != messageSize_) {
        reset();
        takeParameters();
        pingNumber_ = header.pingNumber;
        messageSize_ = message->bodySize();
        reject(0, true);  // the incomplete ping is discarded
        // The counts may have changed with the new parameters, so an index that fitted before may
        // no longer fit.
        if (!placeable()) return reject(RejectedElement, true);
    }
    const uint8_t subsystem = message->header.subsystem;
    if (subsystem < SubsystemElements0 || subsystem > SubsystemElements2) return RejectedSubsystem;

    // Mirrors the order where the mounting direction asks for it, so that slots follow the array's
    // physical order. The two sides use opposite rules: with 10 elements, element 4 (k = 2) goes
    // to port slot 7 when the direction is 1, while element 5 goes to starboard slot 7 when it is
    // not 1.
    int slot = k;
    if (portElement) {
        if (parameters_.PortMountingDirection == 1) slot = parameters_.PortArrayElements - 1 - k;
    } else if (parameters_.StbdMountingDirection != 1) {
        slot = parameters_.StbdArrayElements - 1 - k;
    }
    auto& slots = portElement ? port_ : starboard_;
    auto& views = portElement ? portView_ : starboardView_;
    // Taken before the move, which empties the pointer but leaves the message object where it is.
    const SonarMessage& stored = *message;
    slots[static_cast<size_t>(slot)] = std::move(message);  // a message already there is freed
    views[static_cast<size_t>(slot)] = slots[static_cast<size_t>(slot)].get();
    // Counts messages, not filled slots, so a repeated element counts twice.
    ++messageCount_;

    if (messageCount_ < parameters_.PortArrayElements + parameters_.StbdArrayElements) return 0;
    // With 20 elements expected, one repeated and one absent also make 20. Only a look at every
    // slot shows the gap, and such a ping is dropped and counted as partial.
    for (int s = 0; s < 2; ++s) {
        for (const SonarMessage* m : side(s)) {
            if (!m) {
                reset();
                return reject(0, true);
            }
        }
    }
    if (index_ == 0) completeOnWorker0(stored);
    else completeOnAngleWorker();
    return 0;
}

// Stamps, measures and forwards a full ping. process() has made sure that every configured slot is
// filled, so the headers can be read without further tests.
void PingAssembler::completeOnWorker0(const SonarMessage& completing) {
    ChannelStatistics& stats = records_.statistics[0];
    // Advanced before use, so the first ping goes to worker 2, and worker 6 is followed by worker
    // 1. A ping that is dropped later still uses up its turn.
    if (++nextAngleWorker_ >= 7) nextAngleWorker_ = 1;
    stats.processedPings.fetch_add(1);

    float soundSpeed = situation_.measuredSoundSpeed();
    if (situation_.manualSoundSpeedOverride()) {
        situation_.lastSoundSpeedTime.store(-1);
        soundSpeed = situation_.manualSoundSpeed();
    }
    const SituationState::Attitude attitude = situation_.attitude();
    // A time of 0 stands for no attitude yet; the headers then keep the attitude and flag they
    // came with.
    const bool haveAttitude = attitude.milliseconds != 0;
    const int16_t pitchCode = attitudeCode(attitude.pitch);
    const int16_t rollCode = attitudeCode(attitude.roll);

    ChannelParameters* channel = records_.channelParameters(0);
    // Last in slot order, which need not be the last to arrive. It supplies the time and sequence
    // of the altitude message.
    const SonarMessage* lastStarboard = starboardView_[static_cast<size_t>(parameters_.StbdArrayElements - 1)];
    int32_t pingTime = sonarDataHeader(completing)->pingTime;
    if (channel) {
        // This pass has to run before findAltitude(), which reads roll, sound speed and their
        // validity flags from these headers.
        forEachElement([&](SonarDataHeader& h) {
            if (haveAttitude) {
                h.pitch = pitchCode;
                h.roll = rollCode;
                h.attitudeMilliseconds = static_cast<uint16_t>(attitude.milliseconds & 0xFFFF);
                h.validityFlags |= ValidAttitude;
            }
            h.soundSpeed = soundSpeed;
            h.validityFlags |= ValidSoundSpeed;
        });

        const ProcessingParameterBlock block = channel->block.get();
        float altitude = 0.0f;
        bool bandRefused = false;
        // A manual altitude bypasses the detector, so no altitude message is posted and no
        // detection is counted.
        if (block.ProcessingFlags & ProcessingParameterBlock::kFlagManualAltitude) {
            altitude = block.manualAltitude;
        } else {
            // Created on first need and kept, since it carries its filter from ping to ping. If
            // the allocation fails the altitude stays 0 and the ping goes on as if nothing had
            // been found.
            if (!altitudeFinder_) altitudeFinder_.reset(new (std::nothrow) AltitudeFinder);
            if (altitudeFinder_) {
                altitude = altitudeFinder_->findAltitude(block, side(0), side(1));
                bandRefused = altitudeFinder_->validationCode() == AltitudeFinder::CodeBandNotTheArrays;
            }
            if (altitude > 0.0f) {
                stats.detectedAltitudes.fetch_add(1);
                const SonarDataHeader& last = *sonarDataHeader(*lastStarboard);
                BathyAltitudeBody body;
                body.seconds = static_cast<uint32_t>(last.pingTime);
                // Only the part below one second is used: 12345678 ms leaves 678 ms, or 678000000
                // ns.
                body.nanoseconds = (last.millisecondsToday % 1000u) * 1'000'000u;
                body.flags = kBathyAltitudeValid;
                body.altitude = altitude;
                if (SonarMessagePtr out = makeEngineResult(BathyAltitudeMessage, body, lastStarboard->header.sequence)) {
                    output_.postEngineOutput(std::move(out));
                }
            }
        }
        if (altitude > 0.0f) lastGoodAltitude_ = altitude;
        // When nothing was found the headers get the last good altitude, which is 0 until there
        // has been one. currentAltitude still receives the raw result.
        const float written = altitude > 0.0f ? altitude : lastGoodAltitude_;
        stats.currentAltitude.store(altitude);
        stats.lastAltitude.store(lastGoodAltitude_);
        // Whole millimetres, cut off rather than rounded: 12.3456 m becomes 12345. A value that is
        // not finite or would not fit 32 bits is written as 0.
        const double mm = std::trunc(static_cast<double>(written) * 1000.0);
        const int32_t altitudeMm = std::isfinite(mm) && std::fabs(mm) < 2.0e9 ? static_cast<int32_t>(mm) : 0;
        // A second pass, because the altitude is known only after the detector has read the
        // headers.
        forEachElement([&](SonarDataHeader& h) {
            h.altitude = altitudeMm;
            h.validityFlags |= ValidAltitude | ValidSoundSpeed;
            h.soundSpeed = soundSpeed;
        });
        // A negative altitude from the detector means that neither side was usable, so the ping
        // ends here and no angle worker sees it. A result of 0 goes on.
        if (altitude < 0.0f || std::isnan(altitude)) {
            if (bandRefused) stats.bandRefusedPings.fetch_add(1);
            reset();
            return;
        }
        pingTime = sonarDataHeader(*lastStarboard)->pingTime;
    }

    AssemblerControl& control = records_.assembler(0);
    // The first 25 pings are only counted. After that, attitude more than 5 or sound speed more
    // than 20 away from the ping time raises a statistic, but the ping is handed on all the same.
    if (control.pingsSinceReset.load() < kUncheckedPings) {
        control.pingsSinceReset.fetch_add(1);
    } else {
        const int64_t t = pingTime;
        if (std::llabs(t - situation_.lastAttitudeTime.load()) > 5) stats.attitudeAgePings.fetch_add(1);
        if (std::llabs(t - situation_.lastSoundSpeedTime.load()) > 20) stats.soundSpeedAgePings.fetch_add(1);
    }
    handOff(nextAngleWorker_);
}

// Runs the angle finder on a full ping and posts a bathymetry message for each side that passed.
// Every way out calls reset(), since the ping goes no further than this worker.
void PingAssembler::completeOnAngleWorker() {
    ChannelStatistics& stats = records_.statistics[static_cast<size_t>(index_)];
    stats.processedPings.fetch_add(1);
    ChannelState* state = records_.channelState(index_);
    if (!state) {
        reset();
        return;
    }
    // Made once, at the first complete ping, and reused. Without a factory the ping is counted and
    // freed with no result.
    if (!angleFinder_ && angleFinders_) angleFinder_ = angleFinders_(*state);
    uint32_t flags = 0;
    if (angleFinder_) {
        const ProcessingParameterBlock block = state->block.get();
        // The finder gets views of the stored messages, so these must stay in place until it has
        // finished; reset() comes last for that reason.
        flags = angleFinder_->findAngles(ElementPing{block, side(0), side(1)});
    }
    if (flags & AngleFinder::kPortSoundings) stats.portAngleSets.fetch_add(1);
    if (flags & AngleFinder::kStarboardSoundings) stats.starboardAngleSets.fetch_add(1);
    if (flags & AngleFinder::kAutoThresholdEvent) stats.autoThresholdEvents.fetch_add(1);
    if (flags & AngleFinder::kBandNotTheArrays) stats.bandRefusedPings.fetch_add(1);
    if (angleFinder_ && (flags & (AngleFinder::kPortSoundings | AngleFinder::kStarboardSoundings))) {
        for (int s = 0; s < 2; ++s) {
            if (!angleFinder_->sidePassed(s)) continue;
            const std::span<const uint8_t> bytes = angleFinder_->bathymetryMessage(s);
            // Tested before the header is copied out. It also keeps the subtraction in the body
            // size test below from going under zero.
            if (bytes.size() < kMessageHeaderSize + kBathymetryHeaderSize) continue;
            SonarMessageHeader h;
            std::memcpy(&h, bytes.data(), sizeof h);
            if (h.marker != kMessageMarker || h.type != BathymetryMessage || h.bodySize < kBathymetryHeaderSize ||
                h.bodySize > bytes.size() - kMessageHeaderSize) {
                continue;
            }
            if (SonarMessagePtr copy = makeMessage(h, bytes.subspan(kMessageHeaderSize, h.bodySize))) {
                output_.postEngineOutput(std::move(copy));
            }
        }
    }
    reset();
}

// Moves each message into the worker's queue, port first and in slot order. The final reset()
// matters although the slots are already empty: it clears the views, which still point at messages
// now owned elsewhere, and the count.
void PingAssembler::handOff(int worker) {
    for (int s = 0; s < 2; ++s) {
        auto& slots = s == 0 ? port_ : starboard_;
        const int count = s == 0 ? parameters_.PortArrayElements : parameters_.StbdArrayElements;
        for (int i = 0; i < count && i < kSlots; ++i) {
            if (slots[static_cast<size_t>(i)]) workers_.post(worker, std::move(slots[static_cast<size_t>(i)]));
        }
    }
    reset();
}

}  // namespace qv::engine
