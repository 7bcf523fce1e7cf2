// Random bytes as they come off a navigation port: the line-status decoding (in chunks cut
// where the first byte says, as successive reads would cut them), the line assembly and the
// NMEA text message built from each line and read back. Any line outside the rules aborts.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/serial/LineStatusDecoder.h"
#include "navigation/serial/NavLineAssembler.h"
#include "navigation/serial/NmeaTextMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    if (size == 0) return 0;
    const size_t chunk = 1 + data[0] % 64;
    LineStatusDecoder decoder;
    NavLineAssembler assembler;
    std::string line;
    bool brk = false;
    for (size_t at = 1; at < size; at += chunk) {
        std::vector<uint8_t> read(data + at, data + std::min(size, at + chunk));
        const size_t n = decoder.decode(read.data(), read.size(), brk);
        if (n > read.size()) std::abort();
        for (size_t i = 0; i < n; ++i) {
            if (!assembler.push(static_cast<char>(read[i]), line)) continue;
            if (line.size() < 3 || line.size() > NavLineAssembler::kMaxLineCharacters + 1u ||
                line.back() != '\n' || line.find_first_of("\r\n") != line.size() - 1) {
                std::abort();
            }
            SonarMessagePtr m = makeNmeaTextMessage(line, 1, {});
            auto f = m ? readNmeaTextMessage(*m) : std::nullopt;
            if (!f || f->text.size() > line.size()) std::abort();
        }
    }
    // The whole input as the body of a text message, in a block of exactly its size.
    SonarMessagePtr raw = makeMessage(MessageType::NmeaTextMessage, static_cast<uint32_t>(size));
    if (raw) {
        std::memcpy(raw->body().data(), data, size);
        auto f = readNmeaTextMessage(*raw);
        if (f && f->text.size() + kNmeaTextOffset > size) std::abort();
    }
    return 0;
}
