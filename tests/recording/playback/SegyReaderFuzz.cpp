// Arbitrary bytes as a played SEG-Y file: the reader must never read past the data, must come
// to an end (every call consumes bytes or ends the file), and every trace it hands out is a
// sub-bottom ping with its marker, a body of exactly its header and its samples, a sample
// count a ping can hold, and the 32-bit float format.

#include <cstdint>
#include <cstdlib>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "recording/playback/PlaybackSource.h"
#include "recording/playback/SegyStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    MemoryPlaybackSource source(std::span<const uint8_t>(data, size));
    SegyStreamReader reader;
    reader.restart();
    constexpr uint8_t kSequence = 7;
    for (size_t calls = 0;; ++calls) {
        if (calls > size + 2) std::abort();
        const SegyStreamReader::Result r = reader.next(source, kSequence);
        if (reader.bytesRead() > static_cast<int64_t>(size)) std::abort();
        using Outcome = SegyStreamReader::Outcome;
        if (r.outcome == Outcome::Scanning || r.outcome == Outcome::Skipped || r.outcome == Outcome::HeaderError)
            continue;
        if (r.outcome != Outcome::Trace) break;
        const SonarMessage& m = *r.message;
        if (m.header.marker != kMessageMarker || m.header.type != SonarDataMessage) std::abort();
        if (m.header.subsystem != SubsystemSubBottom || m.header.sequence != kSequence) std::abort();
        if (m.header.bodySize != m.bodySize()) std::abort();
        const SonarDataHeader* h = sonarDataHeader(m);
        if (h == nullptr || h->dataFormat != 8) std::abort();
        const uint64_t count = h->fullSampleCount();
        if (count == 0 || count > kMax20BitValue) std::abort();
        if (m.bodySize() != kSonarDataHeaderSize + 4 * count) std::abort();
    }
    return 0;
}
