// Arbitrary sonar data through the pre-processor: the first byte picks the message type, the
// rest is the body. Whatever the headers announce, nothing may be read or written outside
// a buffer, and a rebuilt message must hold exactly the samples its header announces.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/preprocess/BusPreprocessor.h"
#include "core/preprocess/CompactExpansion.h"
#include "core/preprocess/SampleCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    if (size < 1) return 0;
    static constexpr std::uint16_t kTypes[] = {SonarDataMessage, ShortSonarDataMessage, CompactSonarDataMessage,
                                               CompactShortSonarDataMessage, EngineStatusMessage, RangeMessage};
    const std::uint16_t type = kTypes[data[0] % std::size(kTypes)];
    SonarMessagePtr message = makeMessage(type, static_cast<std::uint32_t>(size - 1), CommandReply);
    if (!message) return 0;
    if (size > 1) std::memcpy(message->body().data(), data + 1, size - 1);

    static BusPreprocessor preprocessor;
    PreprocessResult result = preprocessor.preprocess(*message, MessageSourceSonarData);
    if (result.replacement) {
        const SonarMessage& out = *result.replacement;
        if (out.bodySize() != out.header.bodySize) std::abort();
        if (out.header.type == SonarDataMessage) {
            const SonarDataHeader* h = sonarDataHeader(out);
            if (!h) std::abort();
        }
        std::uint32_t sum = 0;
        for (std::uint8_t b : out.body()) sum += b;
        if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads of every byte
    }

    // The decoder alone, with a count and code taken from the input.
    if (size >= 6) {
        std::uint32_t count;
        std::memcpy(&count, data + 1, 4);
        count %= 4096;
        const std::uint8_t code = data[5];
        static std::uint8_t out[4096 * 4];
        decodeSamples(out, {data + 6, size - 6}, count, code);
    }
    return 0;
}
