/*
 * Turns control messages into changes of the shared records, which other threads then read at
 * their own pace. A new parameter block or element spacing first goes into currentBlock, the
 * master copy, and is then handed on to the channel records and ping assemblers. Reset hands out
 * that same block again after dropping the calibrations. Sensor options touch only the situation
 * state, and shutdown only raises a flag. Channel records may be null, so they are tested before
 * use.
 */
#include "engine/control/ControlDispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/engineparams/ParameterBounds.h"
#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/MessageTypes.h"

namespace qv::engine {

// The records and the situation state are held by reference and must outlive the dispatcher. An
// empty applyCalibration is allowed; calibration tables are then left alone.
ControlDispatcher::ControlDispatcher(EngineRecords& records, SituationState& situation,
                                     CalibrationApplier applyCalibration)
    : records_(records), situation_(situation), applyCalibration_(std::move(applyCalibration)) {}

void ControlDispatcher::dispatch(const SonarMessage& message) {
    switch (message.header.type) {
        case ShutdownMessage: shutdown(); break;
        case ArrayCalibrationMessage: arrayCalibration(message); break;
        case BathyResetMessage: reset(); break;
        case BathyParametersMessage: parameters(message); break;
        case BathyOptionsMessage: options(message); break;
        default: break;
    }
}

void ControlDispatcher::shutdown() { records_.closeRequested.store(true); }

// Takes the side's element spacing from the message, then spreads the block and passes the message
// to the calibration callback for every channel state. A spacing outside the limits is skipped
// without stopping the rest.
void ControlDispatcher::arrayCalibration(const SonarMessage& message) {
    const auto body = message.body();
    // The spacing is a float at offset 36, so the body needs at least 40 bytes.
    if (body.size() < kSpacingOffset + sizeof(float)) return;
    const uint8_t side = message.header.channel;
    if (side == 0 || side == 1) {
        records_.calibrationsReceived.fetch_add(1);
        float spacing = 0;
        // Copied bytewise because the body gives no guarantee of float alignment.
        std::memcpy(&spacing, body.data() + kSpacingOffset, sizeof spacing);
        if (spacing >= kMinSpacing && spacing <= kMaxSpacing) {  // a NaN is neither
            records_.currentBlock.update([&](ProcessingParameterBlock& b) {
                (side == 0 ? b.PortElementSpacing : b.StbdElementSpacing) = spacing;
            });
        }
    }
    // Read after the update above, so the copies handed out carry the new spacing.
    const ProcessingParameterBlock current = records_.currentBlock.get();
    for (int k = 0; k < kChannelCount; ++k) {
        if (ChannelParameters* p = records_.channelParameters(k)) p->block.set(current);
        if (ChannelState* s = records_.channelState(k); s && applyCalibration_) applyCalibration_(*s, message);
        records_.assembler(k).setParameters(current);
    }
}

// Drops the calibrations but keeps the parameters in force.
void ControlDispatcher::reset() {
    const ProcessingParameterBlock current = records_.currentBlock.get();
    for (int k = 0; k < kChannelCount; ++k) {
        if (ChannelState* s = records_.channelState(k)) s->clearCalibration();
        records_.assembler(k).setParameters(current);
    }
    // Back at zero, this count makes the sensor-age checks wait again for worker 0 to complete
    // enough pings.
    records_.assembler(0).pingsSinceReset.store(0);
    records_.statistics[0].autoThresholdEvents.store(0);
    records_.statistics[0].soundSpeedAgePings.store(0);
}

// Holds the incoming block to its permitted ranges before anything is stored, so all the receivers
// below get the same corrected copy. A longer body is accepted and only its leading bytes are
// read.
void ControlDispatcher::parameters(const SonarMessage& message) {
    const auto body = message.body();
    if (body.size() < kBathyParametersBodySize) return;
    ProcessingParameterBlock block = ProcessingParameterBlock::fromBytes(body.first<kBathyParametersBodySize>());
    // The block is whatever the program at the other end of the control link sent: a field
    // outside its range keeps the value in force, so no number the processing sizes its
    // arrays and windows by is one it cannot work with.
    const std::vector<OutsideField> outside = holdProcessingBlock(block, records_.currentBlock.get());
    if (!outside.empty()) {
        const std::string text = outsideFieldsText(outside);
        std::fprintf(stderr, "sondrel: a parameter message holds %s\n", text.c_str());
    }
    // Stored only after the range check, which needs the previous block for its replacement
    // values.
    records_.currentBlock.set(block);
    for (int k = 0; k < kChannelCount; ++k) {
        if (ChannelParameters* p = records_.channelParameters(k)) p->block.set(block);
        if (ChannelState* s = records_.channelState(k)) s->block.set(block);
    }
    situation_.parameters.set(block);
    for (int k = 0; k < kChannelCount; ++k) records_.assembler(k).setParameters(block);
}

// For the switches any nonzero entry means on. The sentence sources below get their entry's value
// as it stands, not reduced to on or off.
void ControlDispatcher::options(const SonarMessage& message) {
    const auto body = message.body();
    if (body.size() < kBathyOptionsBodySize) return;
    const AuxSensorSelection e = AuxSensorSelection::fromBytes(body.first<kBathyOptionsBodySize>());
    situation_.setSwitch(SourceSwitch::PitchRoll, e[AuxPitchRoll] != 0);
    situation_.setSwitch(SourceSwitch::Pressure, e[AuxPressure] != 0);
    situation_.setSwitch(SourceSwitch::Altitude, e[AuxAltitude] != 0);
    situation_.setSwitch(SourceSwitch::NMEA, e[AuxNMEA] != 0);
    situation_.setSwitch(SourceSwitch::SoundSpeed, e[AuxSV] != 0);
    situation_.setSwitch(SourceSwitch::Comprehensive, e[AuxComprehensive] != 0);
    // OSD and MTW (entries 15 and 16) are not used by the engine.
    const struct {
        SentenceKind kind;
        AuxEntry entry;
    } sources[] = {
        {SentenceKind::RMC, AuxRMC},     {SentenceKind::RMA, AuxRMA},     {SentenceKind::GLL, AuxGLL},
        {SentenceKind::GGA, AuxGGA},     {SentenceKind::VTG, AuxVTG},     {SentenceKind::HDG, AuxHDG},
        {SentenceKind::DPT, AuxDPT},     {SentenceKind::DBT, AuxDBT},     {SentenceKind::HDT, AuxHDT},
        {SentenceKind::GGK, AuxGGK},     {SentenceKind::RKC, AuxRKC},     {SentenceKind::HYDRO, AuxHydro},
        {SentenceKind::PASHR, AuxPashr}, {SentenceKind::HEAVEA, AuxHeavea}, {SentenceKind::GXY, AuxGXY},
        {SentenceKind::GGU, AuxGGU},
    };
    for (const auto& s : sources) situation_.setSource(s.kind, e[s.entry]);
}

}  // namespace qv::engine
