// Arbitrary bytes as a played file: the reader must never hand out a message without its
// marker or with a body other than the one its header announces, never read past the data,
// and always come to an end.

#include <cstdint>
#include <cstdlib>

#include "recording/playback/OkdStreamReader.h"
#include "recording/playback/PlaybackSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    MemoryPlaybackSource source(std::span<const uint8_t>(data, size));
    OkdStreamReader reader;
    reader.restart();
    for (size_t calls = 0;; ++calls) {
        if (calls > size + 2) std::abort();  // every call consumes bytes or ends
        OkdStreamReader::Result r = reader.next(source);
        if (reader.bytesRead() > static_cast<int64_t>(size)) std::abort();
        if (r.outcome == OkdStreamReader::Outcome::Scanning) continue;
        if (r.outcome != OkdStreamReader::Outcome::Message) break;
        const SonarMessage& m = *r.message;
        if (m.header.marker != kMessageMarker) std::abort();
        if (m.header.bodySize != m.bodySize() || m.bodySize() > OkdStreamReader::kMaxBodySize) std::abort();
    }
    return 0;
}
