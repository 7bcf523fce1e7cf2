#pragma once
// Reads SEG-Y files (revision 1 or 2, EBCDIC or ASCII text header, big- or little-endian
// fields, IBM or IEEE float samples, one trace header extension) trace by trace, each as a
// sub-bottom SonarDataMessage (type 80, subsystem 0) of 32-bit float samples, so that this
// program's own SEG-Y files and other writers' float files play back through the display chain.
//
// The text header is found by searching for "C 1" in either encoding (anything before it is
// passed over); card 40 must begin with "C" and the sample format code must be 1 or 5, or the
// search goes on after that header. The byte order is the one the binary header's byte-order
// constant (bytes 97-100) states, whatever the revision; without one a file is big-endian, as
// the standard has it. A card 4 naming the "Jovrel" instrument in columns 39-48 marks files
// whose delay and mark fields stand in little-endian order in any file.
//
// The trace's sample count is the 16-bit field read unsigned, or the extension's count when it
// gives one; a count beyond the 20 bits a ping can hold is an impossible file (BadSize). A
// trace of no samples is skipped. Every byte is untrusted.

#include <array>
#include <bit>
#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv {

class PlaybackSource;

class SegyStreamReader {
public:
    // Bytes searched for a text header in one call at most; the next call goes on.
    static constexpr int64_t kScanBudget = 1 << 20;

    enum class Outcome {
        Trace,        // message holds the next trace
        Skipped,      // a trace without samples was passed over
        Scanning,     // the search for a text header goes on at the next call
        HeaderError,  // a text or binary header that does not do: the search goes on after it
        End,          // the file ended (between traces, or cutting one short)
        BadSize,      // a sample count no ping can hold: the file cannot be read on
        NoMemory,     // the trace could not be allocated
    };
    struct Result {
        Outcome outcome = Outcome::End;
        SonarMessagePtr message;
    };

    void restart();
    // The next trace; its message's sequence byte is `sequence` (the play-list index).
    Result next(PlaybackSource& source, uint8_t sequence);
    int64_t bytesRead() const { return bytesRead_; }

    // What the file's headers said (for tests and the status).
    bool bigEndian() const { return order_ == std::endian::big; }
    int formatCode() const { return formatCode_; }

private:
    bool read(PlaybackSource& source, uint8_t* into, size_t count);
    bool readSamples(PlaybackSource& source, uint8_t* into, uint32_t count);
    Result findHeaders(PlaybackSource& source);
    Result readTrace(PlaybackSource& source, uint8_t sequence);

    bool synced_ = false;
    int matched_ = 0;        // characters of "C 1" matched so far
    bool ebcdicMatch_ = false;
    std::array<uint8_t, 3200> text_{};
    std::array<uint8_t, 400> binary_{};
    std::endian order_ = std::endian::big;
    bool legacyFieldOrder_ = false;
    int formatCode_ = 0;
    int revision_ = 1;
    bool extensions_ = false;
    int64_t bytesRead_ = 0;
};

}  // namespace qv
