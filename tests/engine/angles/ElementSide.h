/*
 * Turns a SideSpec and a sample function into one SonarDataMessage per element, with the element
 * index as channel. buildSide() writes the same header values into each message, then asks the
 * function for each sample and stores it rounded to 16 bits. slotsOf() gives the plain pointers
 * that the angle estimation takes, while the vector from buildSide() keeps ownership and has to
 * live as long as they are used.
 */
#pragma once
// Hand-made element messages of one side of an interferometric ping, for the angle
// estimation's tests: 240-byte header as the sonar fills it and N int16 I/Q samples a
// function gives per element (slot order) and sample.

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv::engine::test {

// The defaults describe a complete side, so a test sets only what it is about. 1000 samples at
// 133.3 to the metre reach 7.5 m.
struct SideSpec {
    int elements = 16;
    int samples = 1000;
    uint32_t pingNumber = 11;
    uint8_t subsystem = 40;
    uint16_t groupId = 3;
    uint8_t sequence = 0;
    uint32_t intervalNs = 10'000;      // 100 kHz: 133.3 samples to the metre of slant range
    uint32_t startTensOfHz = 22'000;   // 220 kHz
    uint32_t endTensOfHz = 24'000;     // 240 kHz: centre 230 kHz
    float soundSpeed = 1500.0f;
    float altitude = 20.0f;            // m; 0 leaves the field empty
    double rollDegrees = 0.0;
    // When false, the roll is not written and its validity flag stays clear.
    bool rollValid = true;
    int16_t weightingFactor = 0;
    uint16_t dataFormat = 1;
};

using SampleFunction = std::function<std::complex<double>(int element, int sample)>;

inline std::vector<SonarMessagePtr> buildSide(const SideSpec& spec, const SampleFunction& sample) {
    std::vector<SonarMessagePtr> out;
    for (int e = 0; e < spec.elements; ++e) {
        // Each sample takes 4 bytes, two 16-bit values, so the default side has 240 + 4000 bytes
        // per element.
        const uint32_t bodySize = kSonarDataHeaderSize + 4u * static_cast<uint32_t>(spec.samples);
        SonarMessagePtr m = makeMessage(SonarDataMessage, bodySize, CommandReply);
        m->header.subsystem = spec.subsystem;
        m->header.channel = static_cast<uint8_t>(e);
        m->header.sequence = spec.sequence;
        SonarDataHeader& h = *sonarDataHeader(*m);
        h.pingNumber = spec.pingNumber;
        h.pingTime = 1'700'000'000;
        h.millisecondsToday = 43'200'250;
        h.groupId = spec.groupId;
        h.sampleInterval = spec.intervalNs;
        h.setFullStartFrequency(spec.startTensOfHz);
        h.setFullEndFrequency(spec.endTensOfHz);
        h.weightingFactor = spec.weightingFactor;
        h.dataFormat = spec.dataFormat;
        h.pulseInfoLow = 1;
        h.soundSpeed = spec.soundSpeed;
        h.validityFlags = ValidSoundSpeed;
        if (spec.altitude > 0.0f) {
            // The header holds millimetres: 20 m becomes 20'000.
            h.altitude = static_cast<int32_t>(spec.altitude * 1000.0f);
            h.validityFlags |= ValidAltitude;
        }
        if (spec.rollValid) {
            // 32768 counts stand for 180 degrees, so 45 degrees gives 8192. The roll has to stay
            // below 180, which no longer fits 16 bits.
            h.roll = static_cast<int16_t>(spec.rollDegrees / 180.0 * 32768.0);
            h.validityFlags |= ValidAttitude;
        }
        uint8_t* samples = m->body().data() + kSonarDataHeaderSize;
        for (int j = 0; j < spec.samples; ++j) {
            const std::complex<double> v = sample(e, j);
            // The function's real and imaginary parts must stay within the 16-bit range, since the
            // cast does not limit them.
            const int16_t iq[2] = {static_cast<int16_t>(std::lround(v.real())),
                                   static_cast<int16_t>(std::lround(v.imag()))};
            std::memcpy(samples + 4 * j, iq, sizeof iq);
        }
        out.push_back(std::move(m));
    }
    return out;
}

inline std::vector<const SonarMessage*> slotsOf(const std::vector<SonarMessagePtr>& side) {
    std::vector<const SonarMessage*> slots;
    for (const auto& m : side) {
        slots.push_back(m.get());
    }
    return slots;
}

}  // namespace qv::engine::test
