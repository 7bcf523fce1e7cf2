#pragma once
// What the topside data output makes of a bus message before it queues it for a peer. Each
// function reads only within the message's body, whatever its header announces.

#include <cstdint>
#include <optional>
#include <string>

#include "common/messages/SonarMessage.h"

namespace qv::topside {

// A copy of a BathymetryMessage that keeps, in order, only the soundings whose flags byte has
// none of mask's bits; the count and bodySize follow. Null when the body does not hold the
// soundings its count announces, or memory is short.
SonarMessagePtr filterBathymetrySoundings(const SonarMessage& message, uint8_t mask);

// The SonarDataMessage repacked for the embedded models' peer: the same headers, the samples
// packed four to a word (packing 2) and the codec's code in the high byte of the sample
// format word. Null (dropped) for element data (subsystems 40 to 42), another sample format,
// a sample count its body does not hold, or nothing to pack.
SonarMessagePtr repackSonarData(const SonarMessage& message);

// The sentence text of an NmeaTextMessage for the NMEAData output: GGA, GGK and the
// proprietary "NL,GGK", with more than 30 text bytes (33 for "NL,GGK"), its terminating zero
// dropped. With retime, the whole time field (GGK: time and date) is rewritten from the
// message's own time first, whatever width the device wrote it in, the seconds cut to the
// hundredths; a sentence whose "*hh" (before CR LF, LF or the end) held gets it recomputed,
// one that came damaged keeps it. Nothing for other texts.
std::optional<std::string> nmeaOutputText(const SonarMessage& message, bool retime);

}  // namespace qv::topside
